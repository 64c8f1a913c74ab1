// A scroll view: what a finger and the wheel do to its content, and that what it hides is neither
// drawn nor tappable.
#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

// A 200 x 300 view at (100, 100) over a column of ten 100-unit rows: rows 0 to 2 show at first.
class ScrollViewTest : public UiTestBase {
protected:
    void SetUp() override {
        UiTestBase::SetUp();
        Canvas* canvas = CreateCanvas("Canvas");
        GameObject* view = Box("View", canvas->gameObject(), {100, 100, 200, 300}, "");
        scroll = view->AddComponent<ScrollView>();
        GameObject* content = CreateUIObject("Content", view);
        auto* rt = content->GetComponent<RectTransform>();
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({200, 1000});
        rt->SetAnchoredPosition({0, 0});
        scroll->Content = rt;
        for (int i = 0; i < 10; ++i) Box("Row" + std::to_string(i), content, {0, 900 - 100.0f * i, 200, 100}, "c");
    }
    Vec2 RowCentre(int i) {
        return World::Get()
            .Find("Canvas/View/Content/Row" + std::to_string(i))
            ->GetComponent<RectTransform>()
            ->screenRect()
            .center();
    }
    // A finger drag in `steps` frames; `hold` frames still before lifting.
    void Swipe(Vec2 from, Vec2 to, int steps, int hold) {
        Input::SimulatePointerDown(from, 0);
        RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::SimulatePointerMove(from + (to - from) * (float(i) / steps), 0);
            RunFrames(1);
        }
        RunFrames(hold);
        Input::SimulatePointerUp(to, 0);
        RunFrames(1);
    }
    ScrollView* scroll = nullptr;
};

TEST_F(ScrollViewTest, AFingerMovesTheContentWithItAndNeverPastItsEnds) {
    Swipe({200, 150}, {200, 300}, 5, 10);
    EXPECT_FLOAT_EQ(scroll->offset().y, 150);
    EXPECT_FLOAT_EQ(RowCentre(3).y, 50 + 150);  // row 3 came up with the finger
    // Starting on a row and scrolling does not tap it.
    EXPECT_TRUE(gReports.empty()) << gReports.front();
    RunFrames(30);
    EXPECT_FLOAT_EQ(scroll->offset().y, 150) << "a finger held still before lifting does not fling";

    Swipe({200, 150}, {200, 1100}, 5, 10);
    EXPECT_FLOAT_EQ(scroll->offset().y, 700);  // the last row's bottom meets the view's bottom
    Swipe({200, 390}, {200, 100}, 5, 10);
    Swipe({200, 390}, {200, 100}, 5, 10);
    Swipe({200, 390}, {200, 100}, 5, 10);
    EXPECT_FLOAT_EQ(scroll->offset().y, 0);
    EXPECT_FLOAT_EQ(scroll->offset().x, 0) << "a vertical view does not move sideways";
}

TEST_F(ScrollViewTest, AFlickCoastsAndComesToRest) {
    Swipe({200, 150}, {200, 250}, 2, 0);
    const float released = scroll->offset().y;
    EXPECT_GT(scroll->velocity().y, 0);
    RunFrames(10);
    const float coasting = scroll->offset().y;
    EXPECT_GT(coasting, released);
    RunFrames(600);
    EXPECT_EQ(scroll->velocity().y, 0);
    const float rest = scroll->offset().y;
    EXPECT_GT(rest, coasting);
    EXPECT_LE(rest, 700);
    RunFrames(10);
    EXPECT_EQ(scroll->offset().y, rest);
}

TEST_F(ScrollViewTest, TheWheelScrollsUnderTheMouse) {
    Input::SimulatePointerMove({200, 250});
    Input::SimulateScroll(-2);  // towards the player: further down
    RunFrames(1);
    EXPECT_FLOAT_EQ(scroll->offset().y, 2 * scroll->ScrollSensitivity);
    Input::SimulateScroll(5);
    RunFrames(1);
    EXPECT_FLOAT_EQ(scroll->offset().y, 0);
    Input::SimulatePointerMove({500, 250});  // beside the view
    Input::SimulateScroll(-2);
    RunFrames(1);
    EXPECT_FLOAT_EQ(scroll->offset().y, 0);
}

TEST_F(ScrollViewTest, HiddenRowsAreNeitherDrawnNorTapped) {
    // At rest row 3 lies just below the view.
    const Vec2 hidden = RowCentre(3);
    EXPECT_EQ(EventSystem::current().Raycast(hidden), nullptr);
    EXPECT_EQ(RectMask::HiddenBy(World::Get().Find("Canvas/View/Content/Row3"), hidden),
              World::Get().Find("Canvas/View"));
    Tap(hidden);
    EXPECT_TRUE(gReports.empty());

    scroll->SetOffset({0, 50});  // row 0 half out at the top, row 3 half in at the bottom
    Tap(RowCentre(2));
    EXPECT_EQ(gReports, (std::vector<std::string>{"Row2:click"}));
    EXPECT_EQ(RectMask::HiddenBy(World::Get().Find("Canvas/View/Content/Row2"), RowCentre(2)), nullptr);

    std::vector<std::string> drawn;
    for (const DrawCommand& c : CollectDrawList()) {
        drawn.push_back(c.source->name());
        if (c.source->name().rfind("Row", 0) == 0) {
            EXPECT_TRUE(c.clipped) << c.source->name();
            EXPECT_EQ(c.clip, (Rect{100, 100, 200, 300}));
        }
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"View", "Row0", "Row1", "Row2", "Row3"}));
}

}  // namespace
