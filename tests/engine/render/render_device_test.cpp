/*
 * Draws small scenes through RenderDevice and checks the pixels, the cache counts and the error
 * texts that result. A test writes its PNG files, opens the device, adds images or text and then
 * looks at a capture or a screenshot read back from disk. Colours are mostly compared by distance,
 * so that slight rounding passes. The cache tests count the textures made and the bytes held,
 * which only makes sense in a fixed order of drawing and ending frames. The font tests go through
 * the environment and the device options.
 */
#include <SDL_ttf.h>

#include "engine/core/engine.h"
#include "engine/render/font_library.h"
#include "engine/render/render_error.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/render_fixture.h"

namespace RenderTests {
namespace {

using Engine::Color;
using Engine::RenderDevice;
using Engine::Vec2;

// A saved screenshot read back as the user's picture viewer would.
struct Picture {
    // The surface stays null when the file cannot be loaded or converted, so a test has to check
    // it before calling At.
    explicit Picture(const std::filesystem::path& file) {
        const Engine::UniqueSurface loaded(IMG_Load(file.string().c_str()));
        // After the conversion each pixel is one 32-bit value with red in the highest byte and
        // alpha in the lowest, so opaque black is 0x000000FF.
        if (loaded) surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA8888, 0));
    }
    uint32_t At(int x, int y) const {
        // The pitch is the row length in bytes and may include padding, so rows are stepped by
        // pitch / 4 pixels and not by the width.
        return static_cast<const uint32_t*>(surface->pixels)[static_cast<size_t>(y) * surface->pitch / 4 + x];
    }
    Engine::UniqueSurface surface;
};

// A canvas point (units from the canvas's lower-left corner) as a picture pixel (rows from the top).
std::pair<int, int> PixelOf(Engine::GameObject* canvas, Vec2 canvasPoint) {
    const Vec2 s = canvas->GetComponent<Engine::Canvas>()->CanvasToScreen(canvasPoint);
    // Screen rows count from the bottom, picture rows from the top: on a 1280 pixel high screen y
    // = 940 becomes row 1279 - 940 = 339.
    return {static_cast<int>(s.x), Engine::Screen::height() - 1 - static_cast<int>(s.y)};
}

struct ScreenCase {
    int width, height;
    bool bars;  // landscape letterboxes the portrait canvas
};

// Runs the same scene at several screen sizes. The points looked at are given in canvas units and
// mapped for each size.
class ScreenshotTest : public RenderTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenshotTest, SavedPngShowsImagesSpriteTextAndBars) {
    const auto param = GetParam();
    WritePng(mResources.path() / "Pics" / "blue.png", 8, 8, {{{0, 0, 8, 8}, kBlue}});
    Open(param.width, param.height);
    AddImage("Back", {0, 0}, {720, 1280}, Color::White());
    // Positions count from the canvas centre at (360, 640), so this image's middle is the canvas
    // point (160, 940) looked up below, and the blue one's is (560, 340).
    AddImage("Red", {-200, 300}, {100, 100}, {1, 0, 0, 1});
    AddImage("Blue", {200, -300}, {100, 100}, Color::White(), "Pics/blue");
    AddText("Label", {0, 0}, {600, 100}, "能量 Energy 50", 48);

    const auto file = dataDir() / "shots" / "frame.png";
    const auto saved = RenderDevice::SaveScreenshot(file);
    ASSERT_TRUE(saved) << saved.error();
    Picture shot(file);
    // Everything after this reads pixels through the surface.
    ASSERT_NE(shot.surface, nullptr);
    ASSERT_EQ(shot.surface->w, param.width);
    ASSERT_EQ(shot.surface->h, param.height);

    auto [rx, ry] = PixelOf(Canvas(), {160, 940});
    EXPECT_LE(ColourDistance(shot.At(rx, ry), kRed), 2);
    auto [bx, by] = PixelOf(Canvas(), {560, 340});
    EXPECT_LE(ColourDistance(shot.At(bx, by), kBlue), 2);
    auto [wx, wy] = PixelOf(Canvas(), {360, 1200});
    EXPECT_LE(ColourDistance(shot.At(wx, wy), kWhite), 2);

    // The text: dark glyph pixels inside its box, none just above it.
    auto [x0, y0] = PixelOf(Canvas(), {60, 690});
    // The box is 600 x 100 around the centre, so it spans 60 to 660 across and 590 to 690 up. The
    // upper edge gives the smaller row, which is why y0 comes from 690.
    auto [x1, y1] = PixelOf(Canvas(), {660, 590});
    int dark = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) dark += ColourDistance(shot.At(x, y), 0x000000FF) < 80 ? 1 : 0;
    // Glyph edges are blended with the white behind them, so the count asks for clearly dark
    // pixels and leaves room for differences between sizes.
    EXPECT_GT(dark, 200);
    auto [ax, ay] = PixelOf(Canvas(), {360, 760});
    EXPECT_LE(ColourDistance(shot.At(ax, ay), kWhite), 2);

    // Two pixels in from the left at half height, where a bar would be if there is one.
    const uint32_t leftEdge = shot.At(2, param.height / 2);
    if (param.bars)
        EXPECT_GT(ColourDistance(leftEdge, kWhite), 100) << "letterbox bar expected";
    else
        EXPECT_LE(ColourDistance(leftEdge, kWhite), 2);
}

// 450 x 800 has the canvas's own shape (both 0.5625 wide to high) and so no bars. At 1280 x 720
// the canvas shrinks to 405 pixels wide, leaving about 437 on each side.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTest,
                         ::testing::Values(ScreenCase{720, 1280, false}, ScreenCase{1280, 720, true},
                                           ScreenCase{450, 800, false}));

TEST_F(RenderTest, TexturesAreMadeOncePerPictureAcrossFrames) {
    WritePng(mResources.path() / "Pics" / "blue.png", 8, 8, {{{0, 0, 8, 8}, kBlue}});
    Open();
    RenderDevice::InstallFrameHandlers();
    // Makes every frame draw, so thirty frames really put the caches to use thirty times.
    RenderDevice::SetRenderEveryFrame(true);
    AddImage("A", {-100, 0}, {50, 50}, Color::White(), "Pics/blue");
    AddImage("B", {100, 0}, {50, 50}, Color::White(), "Pics/blue");
    auto* label = AddText("Label", {0, 200}, {400, 80}, "Energy 50", 32);
    RunFrames(30);
    // Two images share one file and thus one texture; the thirty frames add none.
    EXPECT_EQ(RenderDevice::textures().texturesCreated(), 1);
    EXPECT_EQ(RenderDevice::texts().texturesCreated(), 1);

    label->SetText("Energy 49");
    RunFrames(30);
    EXPECT_EQ(RenderDevice::texts().texturesCreated(), 2);
    // A text no longer shown is let go after a while; the shown one stays.
    RunFrames(400);
    EXPECT_EQ(RenderDevice::texts().size(), 1u);
    // Still 2: the text on show was not dropped and made again while the old one went.
    EXPECT_EQ(RenderDevice::texts().texturesCreated(), 2);
}

TEST_F(RenderTest, CachesKeepWithinTheirByteBudgetButNeverDropWhatTheFrameDrew) {
    for (const char* name : {"a", "b", "c"})
        WritePng(mResources.path() / "Pics" / (std::string(name) + ".png"), 64, 64, {{{0, 0, 64, 64}, kBlue}});
    Open();
    const auto file = [&](const char* name) {
        return (mResources.path() / "Pics" / (std::string(name) + ".png")).string();
    };
    // A 64 x 64 picture holds 16 KiB: on the software renderer its texture is its only copy.
    Engine::TextureCache pictures(RenderDevice::sdlRenderer(), 40 << 10);
    for (const char* name : {"a", "b", "c"}) ASSERT_NE(pictures.GetFile(file(name)), nullptr) << name;
    pictures.EndFrame();
    // Over budget on purpose: a picture drawn in the frame that ends here may not be dropped.
    EXPECT_EQ(pictures.bytes(), size_t(48) << 10) << "all three were drawn in the frame";
    // Only b and c are drawn this time, which leaves a as the one that can go.
    pictures.GetFile(file("b"));
    pictures.GetFile(file("c"));
    pictures.EndFrame();
    EXPECT_EQ(pictures.size(), 2u);
    EXPECT_LE(pictures.bytes(), pictures.budget());
    pictures.GetFile(file("b"));
    pictures.GetFile(file("c"));
    EXPECT_EQ(pictures.texturesCreated(), 3) << "the pictures kept are not made again";
    pictures.GetFile(file("a"));
    EXPECT_EQ(pictures.texturesCreated(), 4) << "the one let go is read again when drawn";

    // A budget of one byte is exceeded by any text, so whatever remains is there only because the
    // last frame showed it.
    Engine::TextCache texts(RenderDevice::sdlRenderer(), RenderDevice::fonts(), 1);
    const auto* first = texts.Get("Energy 50", 32, 400, 80, Engine::TextAnchor::MiddleCenter);
    ASSERT_NE(first, nullptr);
    texts.EndFrame();
    EXPECT_EQ(texts.size(), 1u) << "shown in the frame just drawn";
    const auto* second = texts.Get("Energy 49", 32, 400, 80, Engine::TextAnchor::MiddleCenter);
    texts.EndFrame();
    EXPECT_EQ(texts.size(), 1u) << "the text not shown in the last frame went";
    // The pointer is still good after EndFrame because its text was shown in that frame. Four
    // bytes per pixel.
    EXPECT_EQ(texts.bytes(), size_t(second->width) * size_t(second->height) * 4);
}

TEST_F(RenderTest, ALargePictureDrawnAtOneSizeHoldsOnlyItsResampledCopy) {
    WritePng(mResources.path() / "Pics" / "big.png", 400, 400, {{{0, 0, 400, 400}, kBlue}});
    Open();
    auto* big = AddImage("Big", {0, 0}, {200, 200}, Color::White(), "Pics/big");
    // Drawn several times at one size, so that the device can make the resampled copy and let the
    // full picture go.
    for (int i = 0; i < 3; ++i) RenderDevice::Capture();
    // 200 x 200 x 4 = 160,000 bytes, against 400 x 400 x 4 = 640,000 for the full picture.
    EXPECT_EQ(RenderDevice::textures().bytes(), size_t(200) * 200 * 4) << "the 640 KB picture went";
    EXPECT_EQ(RenderDevice::textures().size(), 0u);
    auto shot = RenderDevice::Capture();
    EXPECT_LE(ColourDistance(shot.At(360, 640), kBlue), 2);
    // The picture reaches from row 540 to 740, so 735 is just inside and 745 just outside.
    EXPECT_LE(ColourDistance(shot.At(360, 735), kBlue), 2);
    EXPECT_GT(ColourDistance(shot.At(360, 745), kBlue), 100) << "drawn at its own 200 pixels";

    // While its size animates it is drawn from that copy, scaled, and not read again.
    for (const float size : {210.f, 230.f, 260.f, 300.f}) {
        // A new size for each capture, so none is held for two in a row. At 210 the edge is at 640
        // + 105 = 745; rows 742 and 748 lie on either side.
        big->GetComponent<Engine::RectTransform>()->SetSizeDelta({size, size});
        shot = RenderDevice::Capture();
        EXPECT_LE(ColourDistance(shot.At(360, 640 + int(size / 2) - 3), kBlue), 2) << size;
        EXPECT_GT(ColourDistance(shot.At(360, 640 + int(size / 2) + 3), kBlue), 100) << size;
    }
    EXPECT_EQ(RenderDevice::textures().texturesCreated(), 1);
    // Held at a size, it is read again for a copy of that size.
    shot = RenderDevice::Capture();
    // The second capture at 300 in a row is what causes the new read. The edge is now at 790, so
    // row 785 must be blue.
    EXPECT_EQ(RenderDevice::textures().texturesCreated(), 2);
    EXPECT_LE(ColourDistance(shot.At(360, 785), kBlue), 2);
}

TEST_F(RenderTest, UnreadablePictureIsReportedOnceAndDrawsNothing) {
    Open();
    // Put together by hand so that it names a file that was never written.
    auto sprite = std::make_shared<Engine::Sprite>();
    sprite->path = "Pics/missing";
    sprite->file = (mResources.path() / "Pics" / "missing.png").string();
    sprite->textureWidth = sprite->textureHeight = 8;
    sprite->rect = {0, 0, 8, 8};
    AddImage("Back", {0, 0}, {720, 1280}, Color::White());
    AddImage("Missing", {0, 0}, {200, 200}, Color::White())->SetSprite(sprite);
    const auto first = RenderDevice::Capture();
    // A second draw of the same missing picture, which must not add a second report.
    RenderDevice::Capture();
    // Exactly white: nothing at all may be drawn over the background.
    EXPECT_EQ(ColourDistance(first.At(360, 640), kWhite), 0);
    int reports = 0;
    for (auto& e : mLog.errors()) reports += e.find("missing.png") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(RenderTest, MissingFontIsAnErrorNamingTheFont) {
    Engine::RenderDevice::Options o;
    // The only font in the list does not exist, so Open has nothing to fall back on.
    o.fonts = {mResources.path() / "no-such-font.ttc"};
    try {
        RenderDevice::Open(o);
        FAIL() << "opened without a font";
    } catch (const Engine::FontNotFoundError& e) {
        const std::string what = e.what();
        // The message must help the player fix it: the font's name, the package that brings it and
        // the path that was tried.
        EXPECT_NE(what.find("WenQuanYi Micro Hei"), std::string::npos) << what;
        EXPECT_NE(what.find("fonts-wqy-microhei"), std::string::npos) << what;
        EXPECT_NE(what.find("no-such-font.ttc"), std::string::npos) << what;
    }
    // A failed Open must not leave a half-open device behind.
    EXPECT_FALSE(RenderDevice::isOpen());
}

TEST_F(RenderTest, DefaultFontDrawsLatinAndChinese) {
    Open();
    TTF_Font* font = RenderDevice::fonts().Get(32);
    ASSERT_NE(font, nullptr);
    // The first two Chinese characters are those of the label in the screenshot test. A font
    // without them would draw empty boxes there.
    for (uint32_t cp : {uint32_t{'E'}, uint32_t{'5'}, uint32_t{0x80FD}, uint32_t{0x91CF}, uint32_t{0x8863}})
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << std::hex << cp;
}

TEST_F(RenderTest, ResizedSurfaceSetsTheScreenAndDrawsAtTheNewSize) {
    Open();
    AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    RenderDevice::Resize(1280, 720);
    EXPECT_EQ(Engine::Screen::width(), 1280);
    EXPECT_EQ(Engine::Screen::height(), 720);
    const auto shot = RenderDevice::Capture();
    EXPECT_EQ(shot.width, 1280);
    // At 1280 x 720 the canvas has bars at its sides, but the middle of the screen still lies on
    // it.
    EXPECT_LE(ColourDistance(shot.At(640, 360), kGreen), 2);
}

TEST_F(RenderTest, ScreenshotWithoutDeviceFailsWithAReason) {
    // No Open in this test: the call must fail before it creates a file.
    const auto saved = RenderDevice::SaveScreenshot(dataDir() / "x.png");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "no window or surface is open");
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "x.png"));
}

}  // namespace
}  // namespace RenderTests

namespace RenderTests {
namespace {

struct FontEnvCase {
    bool exists;  // ATELIER_FONT names a real file
};

class FontChoiceTest : public RenderTest, public ::testing::WithParamInterface<FontEnvCase> {
protected:
    // The environment belongs to the whole process, so the variable is removed here or later tests
    // would open with this font.
    void TearDown() override {
        unsetenv("ATELIER_FONT");
        RenderTest::TearDown();
    }
};

TEST_P(FontChoiceTest, AtelierFontIsTriedFirstAndAMissingOneIsSaid) {
    const auto named = mResources.path() / "my-font.ttc";
    // A copy of the default font under another name: it loads like the original, and only the path
    // tells which of the two was chosen.
    if (GetParam().exists) std::filesystem::copy_file(Engine::FontLibrary::kFontFile, named);
    setenv("ATELIER_FONT", named.c_str(), 1);
    Open();
    if (GetParam().exists) {
        EXPECT_EQ(Engine::RenderDevice::fonts().file(), named);
    } else {
        // A name that leads nowhere does not stop Open: the default font is used and the log says
        // which path was asked for.
        EXPECT_EQ(Engine::RenderDevice::fonts().file(), Engine::FontLibrary::kFontFile);
        EXPECT_TRUE(mLog.Contains("ATELIER_FONT names " + named.string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Env, FontChoiceTest, ::testing::Values(FontEnvCase{true}, FontEnvCase{false}));

}  // namespace
}  // namespace RenderTests
