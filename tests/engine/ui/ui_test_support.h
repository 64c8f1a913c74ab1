/*
 * Builds small interface scenes and records what the event system delivers to them. Box places an
 * image by a rectangle and hands its letters to AddTakers, which attaches recorder behaviours;
 * these append "NAME:kind" to the shared list gReports when a handler is called. Tests feed input,
 * run frames and then compare that list. UiTestBase sets the screen size and empties the list, the
 * input state and the event system before a test, so tests built on these helpers should derive
 * from it.
 */
#pragma once
// Small helpers for building interface scenes in tests: boxes placed by screen rectangles on a
// 720 x 1280 screen (canvas scale 1) and recorders of pointer reports.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace UiTest {

// Being inline, this is one list for the whole test program, in order of delivery. Nothing but
// UiTestBase::SetUp empties it here, so reports pile up within a test.
inline std::vector<std::string> gReports;

// The star is read from the event at the moment of delivery, so a tap gives "A:up" and the release
// of a drag gives "A:up*".
inline std::string Tag(Engine::GameObject* go, const char* kind, const Engine::PointerEventData& e) {
    return go->name() + ":" + kind + (e.dragging() ? "*" : "");
}

// Down and the recorders up to Exit take one kind of event apiece, so a test can build an object
// that hears a click but not a drag and see who gets the drag instead.
struct Down : Engine::Behaviour, Engine::IPointerDownHandler {
    void OnPointerDown(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "down", e)); }
};
struct Up : Engine::Behaviour, Engine::IPointerUpHandler {
    void OnPointerUp(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "up", e)); }
};
struct Click : Engine::Behaviour, Engine::IPointerClickHandler {
    void OnPointerClick(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "click", e)); }
};
struct Drag : Engine::Behaviour, Engine::IDragHandler {
    void OnDrag(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "drag", e)); }
};
struct EndDrag : Engine::Behaviour, Engine::IEndDragHandler {
    void OnEndDrag(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "enddrag", e)); }
};
struct Enter : Engine::Behaviour, Engine::IPointerEnterHandler {
    void OnPointerEnter(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "enter", e)); }
};
struct Exit : Engine::Behaviour, Engine::IPointerExitHandler {
    void OnPointerExit(Engine::PointerEventData& e) override { gReports.push_back(Tag(gameObject(), "exit", e)); }
};
// Selection events carry no pointer data, so these reports never have the star.
struct Select : Engine::Behaviour, Engine::ISelectHandler, Engine::IDeselectHandler {
    void OnSelect(Engine::BaseEventData&) override { gReports.push_back(gameObject()->name() + ":select"); }
    void OnDeselect(Engine::BaseEventData&) override { gReports.push_back(gameObject()->name() + ":deselect"); }
};

// Adds the report takers named by letters: d down, u up, c click, g drag, e end drag,
// n enter, x exit, s select.
inline void AddTakers(Engine::GameObject* go, const std::string& kinds) {
    for (char k : kinds) {
        switch (k) {
            case 'd':
                go->AddComponent<Down>();
                break;
            case 'u':
                go->AddComponent<Up>();
                break;
            case 'c':
                go->AddComponent<Click>();
                break;
            case 'g':
                go->AddComponent<Drag>();
                break;
            case 'e':
                go->AddComponent<EndDrag>();
                break;
            case 'n':
                go->AddComponent<Enter>();
                break;
            case 'x':
                go->AddComponent<Exit>();
                break;
            case 's':
                go->AddComponent<Select>();
                break;
            // An unknown letter adds nothing and raises no error, so a typing slip in kinds shows
            // up as a missing report.
            default:
                break;
        }
    }
}

// A raycast-target image covering `screen` (relative to the parent's lower-left corner).
inline Engine::GameObject* Box(const std::string& name, Engine::GameObject* parent, Engine::Rect screen,
                               const std::string& kinds = "") {
    Engine::GameObject* go = Engine::CreateUIObject(name, parent);
    auto* rt = go->GetComponent<Engine::RectTransform>();
    // With anchors and pivot at the lower-left corner, the size delta is the plain size and the
    // anchored position is the offset from the parent's corner. A box {10, 10, 60, 60} in a parent
    // at (100, 100) covers 110 to 170 on both axes.
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({screen.width, screen.height});
    rt->SetAnchoredPosition({screen.x, screen.y});
    go->AddComponent<Engine::Image>();
    AddTakers(go, kinds);
    return go;
}

class UiTestBase : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        // The engine fixture has to be up before the screen, input and event system are touched.
        EngineTest::SetUp();
        Engine::Screen::SetSize(720, 1280);
        Engine::Input::Reset();
        Engine::EventSystem::current().Reset();
        gReports.clear();
    }
    void TearDown() override {
        // The engine goes down first, so whatever its teardown leaves in the event system or the
        // input state is dropped by the resets that follow.
        EngineTest::TearDown();
        Engine::EventSystem::current().Reset();
        Engine::Input::Reset();
    }
    // Press and release fall in the same frame, and the reports are in the list when this returns.
    void Tap(Engine::Vec2 p) {
        Engine::Input::SimulatePointerDown(p, 0);
        Engine::Input::SimulatePointerUp(p, 0);
        RunFrames(1);
    }
};

}  // namespace UiTest
