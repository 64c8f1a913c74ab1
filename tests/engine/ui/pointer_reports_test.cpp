// Which object hears what, and in which order, for whole presses fed as synthetic input.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

// Parents must stand before their children in the list: the test builds the objects in order and
// finds a parent by name with at(), which throws for a name not built yet. An empty parent puts
// the object straight under the canvas, and kinds holds the letters AddTakers reads.
struct Object {
    std::string name, parent, kinds;
    Rect screen;  // relative to the parent's lower-left corner
};

struct Case {
    std::string name;
    std::vector<Object> objects;
    // One step per frame: "down x y", "move x y", "up x y", "destroy NAME"; several steps joined
    // by '+' run in one frame.
    std::vector<std::string> steps;
    std::vector<std::string> expected;  // "NAME:kind", '*' when the dragging flag is set
};

// Board-element shape: one object taking up, click, drag and end drag.
const std::vector<Object> kElement = {{"A", "", "ucge", {100, 100, 100, 100}}};
// The boxes cover x 100 to 200 and x 300 to 400, so (150, 150) is in A, (350, 150) is in B, and
// (600, 600) misses both.
const std::vector<Object> kTwo = {{"A", "", "uc", {100, 100, 100, 100}}, {"B", "", "uc", {300, 100, 100, 100}}};

// The distances fix how far a press may wander. A move from x 150 to 156 is 6 units and stays a
// tap, while 150 to 175 is 25 units and starts a drag. In the P and C case C takes no drag, so the
// drag goes to its parent P. C then hears its up as soon as the drag starts, before the first
// P:drag, and the release gives it neither a second up nor a click.
const Case kCases[] = {
    {"tap_reports_up_then_click", kElement, {"down 150 150", "up 150 150"}, {"A:up", "A:click"}},
    {"drag_past_threshold_and_release_inside",
     kElement,
     {"down 150 150", "move 175 150", "move 190 150", "up 190 150"},
     {"A:drag*", "A:drag*", "A:up*", "A:click*", "A:enddrag*"}},
    {"release_after_drag_outside_gives_no_click",
     kElement,
     {"down 150 150", "move 250 150", "up 250 150"},
     {"A:drag*", "A:up*", "A:enddrag*"}},
    {"moves_within_threshold_are_no_drag",
     kElement,
     {"down 150 150", "move 156 150", "move 150 150", "up 150 150"},
     {"A:up", "A:click"}},
    {"press_on_one_release_on_another", kTwo, {"down 150 150", "up 350 150"}, {"A:up"}},
    {"pressed_object_gets_up_when_another_object_drags",
     {{"P", "", "ge", {100, 100, 300, 300}}, {"C", "P", "duc", {0, 0, 100, 100}}},
     {"down 150 150", "move 180 150", "move 190 150", "up 190 150"},
     {"C:down", "C:up*", "P:drag*", "P:drag*", "P:enddrag*"}},
    {"down_taker_above_wins_over_click_taker_below",
     {{"P", "", "d", {100, 100, 300, 300}}, {"C", "P", "c", {0, 0, 100, 100}}},
     {"down 150 150", "up 150 150"},
     {"P:down"}},
    {"press_on_object_destroyed_before_release",
     {{"A", "", "duc", {100, 100, 100, 100}}},
     {"down 150 150", "destroy A", "up 150 150"},
     {"A:down"}},
    {"two_taps_in_one_frame_both_click",
     kElement,
     {"down 150 150+up 150 150+down 150 150+up 150 150"},
     {"A:up", "A:click", "A:up", "A:click"}},
    {"press_on_empty_space_reports_nothing", kTwo, {"down 600 600", "move 150 150", "up 150 150"}, {}},
};

// GoogleTest finds this by the type of its argument and uses it to name the case in failure
// output, instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PointerReports : public UiTestBase, public ::testing::WithParamInterface<Case> {};

TEST_P(PointerReports, ReportsInOrder) {
    const Case& c = GetParam();
    Canvas* canvas = CreateCanvas("Canvas");
    std::map<std::string, GameObject*> made;
    for (auto& o : c.objects) {
        GameObject* parent = o.parent.empty() ? canvas->gameObject() : made.at(o.parent);
        made[o.name] = Box(o.name, parent, o.screen, o.kinds);
    }
    for (auto& step : c.steps) {
        std::stringstream frame(step);
        std::string part;
        // The parts of a step are fed in without a frame between them, so "down+up+down+up"
        // reaches the event system as four queued inputs in one frame.
        while (std::getline(frame, part, '+')) {
            std::istringstream in(part);
            std::string op;
            in >> op;
            if (op == "destroy") {
                std::string name;
                in >> name;
                Destroy(made.at(name));
                continue;
            }
            float x = 0, y = 0;
            in >> x >> y;
            // Pointer id 0 is used throughout, which makes down, move and up belong to one press.
            if (op == "down") Input::SimulatePointerDown({x, y}, 0);
            if (op == "move") Input::SimulatePointerMove({x, y}, 0);
            if (op == "up") Input::SimulatePointerUp({x, y}, 0);
        }
        // Reports come out when a frame runs, so the last step needs its frame too before the list
        // is compared.
        RunFrames(1);
    }
    // The whole list is compared, so an extra report fails the case just as a missing or misplaced
    // one does.
    EXPECT_EQ(gReports, c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, PointerReports, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// Entering a child also enters its parent, child first. Moving from the child to bare parent area
// exits the child alone, because the pointer is still within P.
TEST_F(UiTestBase, HoverEntersAndExitsAlongTheHierarchy) {
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* p = Box("P", canvas->gameObject(), {100, 100, 300, 300}, "nx");
    Box("C", p, {0, 0, 100, 100}, "nx");
    Box("D", canvas->gameObject(), {500, 100, 100, 100}, "nx");
    // The four points lie in C (and so in P), in P outside C, in D, and on empty space. The third
    // move therefore gives P:exit before D:enter.
    for (Vec2 at : {Vec2{150, 150}, Vec2{350, 350}, Vec2{550, 150}, Vec2{700, 1200}}) {
        Input::SimulatePointerMove(at, -1);
        RunFrames(1);
    }
    const std::vector<std::string> expected = {"C:enter", "P:enter", "C:exit", "P:exit", "D:enter", "D:exit"};
    EXPECT_EQ(gReports, expected);
}

// Selection follows the press, and the old object hears its deselect before the new one hears its
// select.
TEST_F(UiTestBase, PressMovesTheSelection) {
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* a = Box("A", canvas->gameObject(), {100, 100, 100, 100}, "s");
    Box("B", canvas->gameObject(), {300, 100, 100, 100}, "s");
    Tap({150, 150});
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), a);
    // This tap is not checked by itself; the report list at the end shows that B took the
    // selection from A.
    Tap({350, 150});
    Tap({600, 600});  // empty space clears the selection
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
    const std::vector<std::string> expected = {"A:select", "A:deselect", "B:select", "B:deselect"};
    EXPECT_EQ(gReports, expected);
}

}  // namespace
