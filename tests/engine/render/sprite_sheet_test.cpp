// Sprite sheets through a material's scale and offset, on interface images and world sprites.
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/render_fixture.h"

namespace RenderTests {
namespace {

using Engine::Color;
using Engine::RenderDevice;
using Engine::Vec4;

// A 2 x 2 sheet: red and green on the top row, blue and yellow below.
void WriteSheet(const std::filesystem::path& root) {
    // These rectangles count y downward from the picture's upper-left corner, while Sprite::rect
    // counts upward from the lower-left. Red at {0, 0, 8, 8} here is therefore {0, 8, 8, 8} when
    // it is cut out as a sprite further down.
    WritePng(root / "Pics" / "sheet.png", 16, 16,
             {{{0, 0, 8, 8}, kRed}, {{8, 0, 8, 8}, kGreen}, {{0, 8, 8, 8}, kBlue}, {{8, 8, 8, 8}, kYellow}});
}

// A material shows the part of the sheet at uv * scale + offset. With {0.5, 0.5, 0, 0.5}, u runs
// from 0 to 0.5 and v from 0.5 to 1, which is the upper-left quarter: red.
struct CellCase {
    Vec4 st;  // scale x, scale y, offset x, offset y ("_MainTex_ST")
    uint32_t expected;
};

class SheetCellTest : public RenderTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(SheetCellTest, ImageShowsTheCellItsMaterialPicks) {
    // The picture has to be on disk before AddImage loads it by its resource path, which has no
    // extension.
    WriteSheet(mResources.path());
    Open();
    auto* image = AddImage("Cell", {0, 0}, {200, 200}, Color::White(), "Pics/sheet");
    image->material().SetVector("_MainTex_ST", GetParam().st);
    // Positions count from the screen's centre, pixels of the shot from its upper-left corner, so
    // the image covers x 260 to 460 and y 540 to 740. The outer two points checked lie 10 px
    // inside opposite corners. A texel is stretched to 25 px here, so filtering that reached into
    // the next cell would still tint a point that close to the edge.
    const auto shot = RenderDevice::Capture();
    // The whole 200 x 200 square shows the one cell, edge to edge.
    for (auto [x, y] : {std::pair{360, 640}, std::pair{270, 550}, std::pair{450, 730}})
        EXPECT_LE(ColourDistance(shot.At(x, y), GetParam().expected), 2) << x << "," << y;
}

// The vertical offset counts from the bottom of the sheet, as frame animations expect.
INSTANTIATE_TEST_SUITE_P(Cells, SheetCellTest,
                         ::testing::Values(CellCase{{0.5f, 0.5f, 0, 0.5f}, kRed},
                                           CellCase{{0.5f, 0.5f, 0.5f, 0.5f}, kGreen},
                                           CellCase{{0.5f, 0.5f, 0, 0}, kBlue},
                                           CellCase{{0.5f, 0.5f, 0.5f, 0}, kYellow}));

// Here the cell comes from the sprite's own rectangle and the materials are left alone. Four
// sprites with one path must end up on a single texture.
TEST_F(RenderTest, SpritesCutFromOneSheetShowTheirOwnRectangleAndShareOneTexture) {
    WriteSheet(mResources.path());
    Open();
    struct Cut {
        Engine::Rect rect;  // pixels from the sheet's lower-left corner
        float x;
        uint32_t expected;
    };
    const Cut cuts[] = {{{0, 8, 8, 8}, -240, kRed},
                        {{8, 8, 8, 8}, -80, kGreen},
                        {{0, 0, 8, 8}, 80, kBlue},
                        {{8, 0, 8, 8}, 240, kYellow}};
    for (auto& cut : cuts) {
        // Each cut gets its own copy, because setting rect through the loaded pointer would change
        // the sprite for everyone who holds it.
        auto sprite = std::make_shared<Engine::Sprite>(*Engine::Resources::Load<Engine::Sprite>("Pics/sheet"));
        sprite->rect = cut.rect;
        AddImage("Cut", {cut.x, 0}, {100, 100}, Color::White())->SetSprite(sprite);
    }
    const auto shot = RenderDevice::Capture();
    for (auto& cut : cuts) {
        // A cut at -240 has its centre at x = 120 and covers 70 to 170. The second point, (75,
        // 595), is 5 px inside its upper-left corner.
        const int x = static_cast<int>(360 + cut.x);
        EXPECT_LE(ColourDistance(shot.At(x, 640), cut.expected), 2) << cut.x;
        EXPECT_LE(ColourDistance(shot.At(x - 45, 595), cut.expected), 2) << cut.x;
    }
    // Counted after the capture, when all four cuts have been drawn: a texture made per sprite
    // object or per rectangle would give 4.
    EXPECT_EQ(RenderDevice::textures().texturesCreated(), 1);
}

TEST_F(RenderTest, WholeSheetWithoutMaterialAndMirroredByNegativeScale) {
    WriteSheet(mResources.path());
    Open();
    auto* plain = AddImage("Plain", {-200, 0}, {200, 200}, Color::White(), "Pics/sheet");
    auto* mirrored = AddImage("Mirrored", {200, 0}, {200, 200}, Color::White(), "Pics/sheet");
    // A scale of -1 alone would run u from 0 to -1, outside the sheet. The offset of 1 brings it
    // back as 1 - u, so the left edge samples the right column while v stays as it was.
    mirrored->material().SetVector("_MainTex_ST", {-1, 1, 1, 0});
    (void)plain;
    const auto shot = RenderDevice::Capture();
    // Plain: red upper-left, yellow lower-right. Mirrored: green upper-left, blue lower-right.
    EXPECT_LE(ColourDistance(shot.At(110, 590), kRed), 2);
    // Each point is the middle of a quarter: the plain image covers x 60 to 260, the mirrored one
    // 460 to 660, and both y 540 to 740.
    EXPECT_LE(ColourDistance(shot.At(210, 690), kYellow), 2);
    EXPECT_LE(ColourDistance(shot.At(510, 590), kGreen), 2);
    EXPECT_LE(ColourDistance(shot.At(610, 690), kBlue), 2);
}

// Helpers for scenes seen through a camera, where positions are world units with y up, not
// interface points. A test writes its picture first, since AddSprite loads it at once.
class WorldTest : public RenderTest {
protected:
    Engine::Camera* AddCamera() {
        auto* go = Engine::GameObject::Create("Main Camera");
        auto* cam = go->AddComponent<Engine::Camera>();
        // White makes uncovered background easy to tell from the sheet's colours and from black.
        cam->SetBackgroundColor(Color::White());
        return cam;
    }
    Engine::SpriteRenderer* AddSprite(const std::string& name, Engine::Vec3 at, const std::string& sprite) {
        auto* go = Engine::GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* r = go->AddComponent<Engine::SpriteRenderer>();
        r->SetSprite(Engine::Resources::Load<Engine::Sprite>(sprite));
        return r;
    }
};

// The orthographic size is half the height of the view in world units. On a screen 1280 px high,
// 6.4 gives 1280 / 12.8 = 100 px per unit, so a 1-unit sprite reaches 50 px from its centre.
struct ZoomCase {
    float size;        // orthographic size
    float halfPixels;  // half the drawn side of a 1-unit sprite
};

class CameraZoomTest : public WorldTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(CameraZoomTest, SpriteSitsAtItsWorldPointAndScalesWithZoom) {
    // At 100 picture pixels per unit, this picture is exactly one unit wide and high.
    WritePng(mResources.path() / "Pics" / "red.png", 100, 100, {{{0, 0, 100, 100}, kRed}});
    Open();
    AddCamera()->SetOrthographicSize(GetParam().size);
    AddSprite("Red", {1, 2, 0}, "Pics/red");
    const auto shot = RenderDevice::Capture();
    const float ppu = 1280 / (2 * GetParam().size);
    // World y goes up and the shot's y goes down, hence the minus. At 100 px per unit the point
    // (1, 2) lands on (460, 440).
    const int cx = static_cast<int>(360 + ppu), cy = static_cast<int>(640 - 2 * ppu);
    // The margin of 3 px on either side of the edge absorbs the truncation to whole pixels and a
    // softened edge. For a half side of 50 the points are 47 and 53 px out.
    const int inside = static_cast<int>(GetParam().halfPixels) - 3,
              outside = static_cast<int>(GetParam().halfPixels) + 3;
    EXPECT_LE(ColourDistance(shot.At(cx, cy), kRed), 2);
    EXPECT_LE(ColourDistance(shot.At(cx + inside, cy - inside), kRed), 2);
    EXPECT_LE(ColourDistance(shot.At(cx + outside, cy), kWhite), 2);
    EXPECT_LE(ColourDistance(shot.At(cx, cy + outside), kWhite), 2);
}

INSTANTIATE_TEST_SUITE_P(Zoom, CameraZoomTest,
                         ::testing::Values(ZoomCase{6.4f, 50}, ZoomCase{3.2f, 100}, ZoomCase{12.8f, 25}));

TEST_F(WorldTest, FrameCellOnAWorldSpriteAndInterfaceDrawnOnTop) {
    WriteSheet(mResources.path());
    Open();
    AddCamera();
    auto* sprite = AddSprite("Sheet", {0, 0, 0}, "Pics/sheet");
    sprite->transform().SetLocalScale({10, 10, 1});  // 16 px at 100 px per unit, times 10: 160 px
    // Picks the lower-right cell. Without it the point checked near the sprite's upper-left corner
    // would be red.
    sprite->material().SetVector("_MainTex_ST", {0.5f, 0.5f, 0.5f, 0});
    AddImage("Overlay", {0, 0}, {40, 40}, {0, 0, 0, 1});
    const auto shot = RenderDevice::Capture();
    // The sprite covers x 280 to 440 and y 560 to 720, so this point is 20 px inside its corner,
    // and (460, 640) is 20 px beyond its right edge.
    EXPECT_LE(ColourDistance(shot.At(360 - 60, 640 - 60), kYellow), 2);
    EXPECT_LE(ColourDistance(shot.At(360, 640), 0x000000FF), 2);
    EXPECT_LE(ColourDistance(shot.At(360 + 100, 640), kWhite), 2);
}

TEST_F(WorldTest, DegenerateZoomShowsOnlyTheBackground) {
    WritePng(mResources.path() / "Pics" / "red.png", 100, 100, {{{0, 0, 100, 100}, kRed}});
    Open();
    // A size of 0 would mean dividing by zero for the pixels per unit. The camera still has to
    // paint its background.
    AddCamera()->SetOrthographicSize(0);
    AddSprite("Red", {0, 0, 0}, "Pics/red");
    const auto shot = RenderDevice::Capture();
    EXPECT_LE(ColourDistance(shot.At(360, 640), kWhite), 2);
}

TEST_F(WorldTest, HiddenSpritesAndGoneCamerasDrawNothing) {
    WritePng(mResources.path() / "Pics" / "red.png", 100, 100, {{{0, 0, 100, 100}, kRed}});
    Open();
    auto* cam = AddCamera();
    auto* sprite = AddSprite("Red", {0, 0, 0}, "Pics/red");
    // Seeing red first proves that the sprite is drawn at all; otherwise the white that follows
    // would prove nothing.
    EXPECT_LE(ColourDistance(RenderDevice::Capture().At(360, 640), kRed), 2);
    sprite->gameObject()->SetActive(false);
    EXPECT_LE(ColourDistance(RenderDevice::Capture().At(360, 640), kWhite), 2);
    // Shown again, so that the missing camera is the only reason left for the sprite not to
    // appear.
    sprite->gameObject()->SetActive(true);
    Engine::DestroyImmediate(cam->gameObject());
    EXPECT_EQ(Engine::Camera::main(), nullptr);
    EXPECT_GT(ColourDistance(RenderDevice::Capture().At(360, 640), kRed), 100);  // only the bars' colour
}

TEST_F(WorldTest, ScreenAndWorldPointsRoundTrip) {
    Open();
    auto* cam = AddCamera();
    cam->transform().SetPosition({3, -1, -10});
    cam->SetOrthographicSize(4);
    const Engine::Vec3 world{4.5f, 0.25f, 0};
    const auto screen = cam->WorldToScreenPoint(world);
    // Size 4 gives 160 px per unit. The point is 1.5 right of the camera and 1.25 above it, which
    // makes (600, 840), with y counted upward here, unlike in a shot.
    EXPECT_FLOAT_EQ(screen.x, 360 + 1.5f * 160);
    EXPECT_FLOAT_EQ(screen.y, 640 + 1.25f * 160);
    const auto back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, world.x, 1e-4);
    EXPECT_NEAR(back.y, world.y, 1e-4);
}

}  // namespace
}  // namespace RenderTests

namespace RenderTests {
namespace {

// A picture drawn smaller, frame after frame, switches to a copy resampled once; it must look the
// same, and its soft edge must not darken against a light background.
TEST_F(RenderTest, SteadilyScaledPictureLooksTheSameWhenResampled) {
    // A red disc-like square with a transparent (black, alpha 0) border.
    WritePng(mResources.path() / "Pics" / "soft.png", 100, 100, {{{10, 10, 80, 80}, kRed}});
    Open();
    AddImage("Back", {0, 0}, {720, 1280}, Engine::Color::White());
    // Half size: the box covers x 335 to 385, and the red square inside it 340 to 380, leaving 5
    // px of transparent border.
    AddImage("Soft", {0, 0}, {50, 50}, Engine::Color::White(), "Pics/soft");
    const auto first = Engine::RenderDevice::Capture();
    // This picture is dropped. The call is needed for its frame, which keeps the image at the same
    // size once more before the steady one.
    Engine::RenderDevice::Capture();
    const auto steady = Engine::RenderDevice::Capture();
    for (auto* shot : {&first, &steady}) {
        EXPECT_LE(ColourDistance(shot->At(360, 640), kRed), 2);
        EXPECT_LE(ColourDistance(shot->At(336, 616), kWhite), 2);
    }
    // Across the edge the colour goes from red to white, never through a dark shade.
    for (int x = 335; x <= 345; ++x) {
        // The top byte is red, which is full in both red and white. If the border's black were
        // averaged in, a half-covered pixel would have red 127 at alpha 0.5, giving about 191
        // (0xBF) over white and failing this limit.
        const uint32_t p = steady.At(x, 640);
        EXPECT_GE(p >> 24, 0xF0u) << x;
        // The limit is looser than elsewhere because two ways of scaling may differ slightly on
        // edge pixels.
        EXPECT_LE(ColourDistance(steady.At(x, 640), first.At(x, 640)), 40) << x;
    }
}

}  // namespace
}  // namespace RenderTests
