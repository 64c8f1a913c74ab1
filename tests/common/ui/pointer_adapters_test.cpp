// Adapters wired through EventTriggerManager, driven by the real pointer system.
#include <gtest/gtest.h>

#include "common/ui/event_trigger_manager.h"
#include "common/ui/select_event_adapters.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace Common::Event;

namespace {

// Holds two boxes on one canvas with a gap between them: A spans x 100 to 200 and B 300 to 400,
// both y 100 to 200. Handlers from Record write into one list, so the order of reports across
// adapters and objects can be compared as a whole.
class PointerAdapters : public UiTest::UiTestBase {
protected:
    void SetUp() override {
        UiTestBase::SetUp();
        canvas = CreateCanvas("Canvas")->gameObject();
        a = UiTest::Box("A", canvas, {100, 100, 100, 100});
        b = UiTest::Box("B", canvas, {300, 100, 100, 100});
    }
    // Builds a handler that adds entries such as "A:drag*"; the star marks an event that came
    // while a drag was on. The label is captured by value, because it is often a temporary that is
    // gone before the event arrives.
    VoidPointerDataDelegate Record(const std::string& what) {
        return [this, what](GameObject* go, PointerEventData& e) {
            calls.push_back(go->name() + ":" + what + (e.dragging() ? "*" : ""));
        };
    }
    // Presses at the first point, moves through the others and releases at the last. A frame runs
    // after each input, so every move is handled by itself: three points give two drag reports.
    // The path must hold at least one point.
    void Drag(std::vector<Vec2> path) {
        Input::SimulatePointerDown(path.front(), 0);
        RunFrames(1);
        for (size_t i = 1; i < path.size(); ++i) {
            Input::SimulatePointerMove(path[i], 0);
            RunFrames(1);
        }
        Input::SimulatePointerUp(path.back(), 0);
        RunFrames(1);
    }
    GameObject* canvas = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<std::string> calls;
};

TEST_F(PointerAdapters, SettingTwiceReplacesTheHandler) {
    EventTriggerManager::SetClickHandler(a, Record("first"));
    EventTriggerManager::SetClickHandler(a, Record("second"));
    // The second call has to reuse the component already there; adding another would make both
    // handlers answer one tap.
    EXPECT_EQ(a->GetComponents<EventPointerClickHandler>().size(), 1u);
    Tap({150, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"A:second"}));
}

TEST_F(PointerAdapters, EachSetterWiresItsReport) {
    const struct {
        // One function type fits all the setters, so the table can hold them and the loop wires
        // them alike.
        void (*set)(GameObject*, VoidPointerDataDelegate);
        const char* kind;
    } setters[] = {
        {EventTriggerManager::SetDownHandler, "down"},       {EventTriggerManager::SetUpHandler, "up"},
        {EventTriggerManager::SetClickHandler, "click"},     {EventTriggerManager::SetEnterHandler, "enter"},
        {EventTriggerManager::SetExitHandler, "exit"},       {EventTriggerManager::SetDragHandler, "drag"},
        {EventTriggerManager::SetEndDragHandler, "enddrag"},
    };
    for (auto& s : setters) s.set(a, Record(s.kind));
    Drag({{150, 150}, {180, 150}, {170, 160}});
    // Enter and down come before the first move and have no star. Exit comes although the path
    // never leaves A: letting go ends the hover, and by then the drag is over, so it has no star
    // either.
    const std::vector<std::string> expected = {"A:enter", "A:down",   "A:drag*",    "A:drag*",
                                               "A:up*",   "A:click*", "A:enddrag*", "A:exit"};
    EXPECT_EQ(calls, expected);
}

TEST_F(PointerAdapters, UpComesBeforeClickOnATap) {
    // Wired in the opposite order to the one expected, so the result cannot come from the order of
    // wiring.
    EventTriggerManager::SetClickHandler(a, Record("click"));
    EventTriggerManager::SetUpHandler(a, Record("up"));
    Tap({150, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"A:up", "A:click"}));
}

TEST_F(PointerAdapters, BoardElementDraggedAndReleased) {
    const struct {
        const char* name;
        std::vector<Vec2> path;
        std::vector<std::string> expected;
    } cases[] = {
        {"released over itself",
         {{120, 150}, {150, 150}, {180, 150}},
         {"A:drag*", "A:drag*", "A:up*", "A:click*", "A:enddrag*"}},
        {"released over another object",
         {{150, 150}, {250, 150}, {350, 150}},
         {"A:drag*", "A:drag*", "A:up*", "A:enddrag*"}},
    };
    for (auto& c : cases) {
        calls.clear();
        // Setting the handlers again on each pass replaces them, so the reports do not double in
        // the second case.
        EventTriggerManager::SetClickHandler(a, Record("click"));
        EventTriggerManager::SetUpHandler(a, Record("up"));
        EventTriggerManager::SetDragHandler(a, Record("drag"));
        EventTriggerManager::SetEndDragHandler(a, Record("enddrag"));
        EventTriggerManager::SetClickHandler(b, Record("click"));
        Drag(c.path);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(PointerAdapters, EmptyHandlersIgnoreTheirReports) {
    a->AddComponent<EventPointerClickHandler>();
    a->AddComponent<EventPointerUpHandler>();
    a->AddComponent<EventDragHandler>();
    a->AddComponent<EventEndDragHandler>();
    a->AddComponent<EventSelectDataHandler>();
    // The drag and the tap together bring drag, up, end of drag and click to adapters whose
    // handlers were never set; each must skip the call.
    Drag({{150, 150}, {190, 150}});
    Tap({150, 150});
    // Shows that the selection did land on A, so the empty select adapter was covered too.
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), a);
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(PointerAdapters, SelectionAdaptersHearSelectAndEveryFrameAfter) {
    std::vector<std::string> seen;
    a->AddComponent<EventSelectDataHandler>()->SelectHandler = [&](GameObject* go, BaseEventData&) {
        seen.push_back(go->name() + ":select");
    };
    a->AddComponent<EventUpdateSelectDataHandler>()->UpdateSelectHandler = [&](GameObject* go, BaseEventData& e) {
        // The event may carry no selected object; "none" then appears in the list instead of a
        // read through null.
        seen.push_back(go->name() + ":update:" + (e.selectedObject() ? e.selectedObject()->name() : "none"));
    };
    Tap({150, 150});
    RunFrames(2);
    // This point is outside both boxes, which end at x = 400 and y = 200.
    Tap({600, 600});  // selection goes away
    RunFrames(1);
    // Select is heard once, and the updates go on only while A stays selected.
    EXPECT_EQ(seen, (std::vector<std::string>{"A:select", "A:update:A", "A:update:A", "A:update:A"}));
}

}  // namespace
