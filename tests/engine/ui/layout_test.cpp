// Canvas scaling to the screen, rectangles and conversions between screen and local points.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

using Layout = UiTestBase;

// Fit takes the smaller of width / 720 and height / 1280 and centres the canvas. A screen of 360 x
// 1280 gives min(0.5, 1) = 0.5, a canvas 640 high and bars of (1280 - 640) / 2 = 320. The two
// Match modes scale by one side only and let the canvas fill the whole screen.
TEST_F(Layout, CanvasScalesToTheScreen) {
    const struct {
        int w, h;
        CanvasScaleMode mode;
        float scale;
        Rect canvas;  // on the screen
        Rect corner;  // a 100 x 100 box anchored at the canvas's upper-right corner
    } cases[] = {
        {720, 1280, CanvasScaleMode::Fit, 1, {0, 0, 720, 1280}, {620, 1180, 100, 100}},
        {1440, 2560, CanvasScaleMode::Fit, 2, {0, 0, 1440, 2560}, {1240, 2360, 200, 200}},
        {1080, 1280, CanvasScaleMode::Fit, 1, {180, 0, 720, 1280}, {800, 1180, 100, 100}},  // bars at the sides
        {720, 1600, CanvasScaleMode::Fit, 1, {0, 160, 720, 1280}, {620, 1340, 100, 100}},   // bars above and below
        {360, 1280, CanvasScaleMode::Fit, 0.5f, {0, 320, 360, 640}, {310, 910, 50, 50}},
        {720, 1600, CanvasScaleMode::MatchWidth, 1, {0, 0, 720, 1600}, {620, 1500, 100, 100}},
        {1080, 1280, CanvasScaleMode::MatchHeight, 1, {0, 0, 1080, 1280}, {980, 1180, 100, 100}},
    };
    for (auto& c : cases) {
        Screen::SetSize(c.w, c.h);
        Canvas* canvas = CreateCanvas("Canvas");
        canvas->SetScaleMode(c.mode);
        GameObject* corner = CreateUIObject("Corner", canvas->gameObject());
        auto* rt = corner->GetComponent<RectTransform>();
        // With anchor and pivot both in the upper-right corner, position 0 puts the box flush into
        // it. In the 360 x 1280 case that corner is (360, 960), so a box of 50 starts at (310,
        // 910).
        rt->SetAnchors({1, 1}, {1, 1});
        rt->SetPivot({1, 1});
        rt->SetAnchoredPosition({0, 0});
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(canvas->screenRect(), c.canvas) << c.w << "x" << c.h;
        EXPECT_EQ(rt->screenRect(), c.corner) << c.w << "x" << c.h;
        // Removed at once, so that each screen size starts with a fresh canvas.
        DestroyImmediate(canvas->gameObject());
    }
}

TEST_F(Layout, AnchorsStretchAndPositionRelativeToTheParent) {
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* panel = CreateUIObject("Panel", canvas->gameObject());
    auto* prt = panel->GetComponent<RectTransform>();
    prt->SetAnchors({0, 0}, {1, 0.5f});  // the lower half, less a margin of 20 on each side
    // Where the anchors are apart, the size delta is added to the span between them: 720 - 40 =
    // 680 and 640 - 40 = 600.
    prt->SetSizeDelta({-40, -40});
    prt->SetAnchoredPosition({0, 0});
    EXPECT_EQ(prt->size(), (Vec2{680, 600}));
    EXPECT_EQ(prt->screenRect(), (Rect{20, 20, 680, 600}));

    GameObject* item = CreateUIObject("Item", panel, {}, {50, 50});
    auto* irt = item->GetComponent<RectTransform>();
    irt->SetAnchors({0, 0}, {0, 0});
    irt->SetPivot({0, 0});
    irt->SetAnchoredPosition({30, 40});
    EXPECT_EQ(irt->anchoredPosition(), (Vec2{30, 40}));
    // The panel's lower-left corner is at (20, 20), and the item's offset of (30, 40) is added to
    // it.
    EXPECT_EQ(irt->screenRect(), (Rect{50, 60, 50, 50}));

    // Screen to local and back, relative to the pivot.
    Vec2 local;
    ASSERT_TRUE(irt->ScreenPointToLocalPoint({60, 65}, local));
    // The pivot is the item's lower-left corner at (50, 60), so the local point is (60 - 50, 65 -
    // 60).
    EXPECT_EQ(local, (Vec2{10, 5}));
    EXPECT_EQ(irt->LocalPointToScreenPoint(local), (Vec2{60, 65}));
    // The item spans x 50 to 100 and y 60 to 110; these two points lie 1 px on either side of its
    // right edge.
    EXPECT_TRUE(irt->ContainsScreenPoint({99, 109}));
    EXPECT_FALSE(irt->ContainsScreenPoint({101, 60}));

    // Moving the object's transform moves its rectangle (tweens move transforms).
    item->transform().SetPosition({200, 300, 0});
    EXPECT_EQ(irt->screenRect(), (Rect{200, 300, 50, 50}));
    // The anchored position is worked back from the new place: 200 - 20 and 300 - 20, relative to
    // the panel's corner.
    EXPECT_EQ(irt->anchoredPosition(), (Vec2{180, 280}));
}

// A parent that changes size carries a child anchored to its corner along: the child's anchored
// position, read first thing after the change, is the one it was given.
TEST_F(Layout, AChildKeepsItsAnchoredPositionWhenItsParentResizes) {
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* panel = CreateUIObject("Panel", canvas->gameObject());
    panel->GetComponent<RectTransform>()->Stretch();
    GameObject* item = CreateUIObject("Item", panel, {}, {100, 50});
    auto* irt = item->GetComponent<RectTransform>();
    irt->SetAnchors({0, 1}, {0, 1});
    irt->SetAnchoredPosition({130, -70});
    ASSERT_EQ(irt->screenRect(), (Rect{80, 1185, 100, 50}));

    canvas->SetReferenceResolution({1600, 900});
    canvas->UpdateLayout();
    EXPECT_EQ(irt->anchoredPosition(), (Vec2{130, -70}));
    irt->SetAnchoredPosition(irt->anchoredPosition() + Vec2{10, 0});
    EXPECT_EQ(irt->anchoredPosition(), (Vec2{140, -70}));
}

TEST_F(Layout, LocalPointsFollowScaleOnAWiderScreen) {
    Screen::SetSize(1440, 2560);
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* board = UiTest::Box("Board", canvas->gameObject(), {10, 190, 700, 900});
    Vec2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(board->GetComponent<RectTransform>(),
                                                                         {220, 580}, nullptr, local));
    // The board's corner at (10, 190) is taken off that canvas point. Leaving out the scale of 2
    // would give (200, 200).
    EXPECT_EQ(local, (Vec2{100, 100}));  // (220, 580) is canvas point (110, 290)
}

}  // namespace
