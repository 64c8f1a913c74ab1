// Interface pictures as the player sees them: a mirrored picture shows its other side, and a mask
// hides what lies outside it.
#include "engine/core/resources.h"
#include "engine/ui/rect_mask.h"
#include "tests/engine/render/render_fixture.h"

namespace RenderTests {
namespace {

using Engine::Color;

// At a 720 x 1280 screen canvas units are pixels; rows of a capture count from the top.
uint32_t PixelAt(const Engine::Snapshot& shot, int x, int y) { return shot.At(x, 1279 - y); }

TEST_F(RenderTest, AMirroredPictureShowsItsOtherSideUpright) {
    // Red on the left, blue on the right, a green strip along the top.
    WritePng(mResources.path() / "Pics" / "sides.png", 20, 20,
             {{{0, 0, 10, 20}, kRed}, {{10, 0, 10, 20}, kBlue}, {{0, 0, 20, 4}, kGreen}});
    Open();
    AddImage("Back", {0, 0}, {720, 1280}, Color::White());
    Engine::Image* figure = AddImage("Figure", {0, 0}, {200, 200}, Color::White(), "Pics/sides");  // 260..460, 540..740
    auto& t = figure->gameObject()->transform();

    const struct {
        Engine::Vec3 euler, scale;
        uint32_t left, right;
    } cases[] = {{{0, 0, 0}, {1, 1, 1}, kRed, kBlue},
                 {{0, 0, 0}, {-1, 1, 1}, kBlue, kRed},
                 {{0, 180, 0}, {1, 1, 1}, kBlue, kRed}};
    for (const auto& c : cases) {
        t.SetLocalEulerAngles(c.euler);
        t.SetLocalScale(c.scale);
        const auto shot = Engine::RenderDevice::Capture();
        EXPECT_LE(ColourDistance(PixelAt(shot, 300, 600), c.left), 2) << c.euler.y << " " << c.scale.x;
        EXPECT_LE(ColourDistance(PixelAt(shot, 420, 600), c.right), 2) << c.euler.y << " " << c.scale.x;
        EXPECT_LE(ColourDistance(PixelAt(shot, 360, 730), kGreen), 2) << "the top stays on top";
    }
}

TEST_F(RenderTest, AMaskShowsOnlyWhatLiesInsideIt) {
    WritePng(mResources.path() / "Pics" / "blue.png", 16, 16, {{{0, 0, 16, 16}, kBlue}});
    Open();
    AddImage("Back", {0, 0}, {720, 1280}, Color::White());
    Engine::Image* window = AddImage("Window", {0, 0}, {200, 200}, {0, 0, 0, 0});  // 260..460, 540..740
    window->gameObject()->AddComponent<Engine::RectMask>();
    // A red bar and a blue picture sticking out of the window on both sides.
    auto* bar = Engine::CreateUIObject("Bar", window->gameObject(), {0, 0}, {600, 40});
    bar->AddComponent<Engine::Image>()->SetColor({1, 0, 0, 1});
    auto* picture = Engine::CreateUIObject("Picture", window->gameObject(), {0, 80}, {600, 30});
    picture->AddComponent<Engine::Image>()->SetSprite(Engine::Resources::Load<Engine::Sprite>("Pics/blue"));
    const auto shot = Engine::RenderDevice::Capture();
    EXPECT_LE(ColourDistance(PixelAt(shot, 265, 720), kBlue), 2);
    EXPECT_LE(ColourDistance(PixelAt(shot, 250, 720), kWhite), 2);
    EXPECT_LE(ColourDistance(PixelAt(shot, 360, 640), kRed), 2);
    EXPECT_LE(ColourDistance(PixelAt(shot, 265, 640), kRed), 2);
    EXPECT_LE(ColourDistance(PixelAt(shot, 250, 640), kWhite), 2);
    EXPECT_LE(ColourDistance(PixelAt(shot, 470, 640), kWhite), 2);
}

}  // namespace
}  // namespace RenderTests
