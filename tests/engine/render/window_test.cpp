// The real window on a private X server (Xvfb): it opens, draws, hands events on and closes.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include "engine/core/engine.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/x_server.h"

namespace RenderTests {
namespace {

// Checks on-screen drawing by changing a scene, stepping the frame loop and reading back pixels,
// the screen size and the render device's record of its last frame. SetUp points SDL at the
// private display, then each test opens a window, adds pictures and runs frames before judging a
// change. The render device is reached through static calls and shared by the tests, so each test
// closes it at its end. Positions given to pictures are points from the canvas centre with y up,
// on a 720 x 1280 reference, while pixel checks count from the top-left with y down.
class WindowTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Started on first use only, so listing the tests starts no server.
        static TestSupport::XServer server;
        // GTEST_SKIP returns from SetUp here, so the environment below stays untouched and
        // GoogleTest does not run the test body.
        if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
        // SDL reads these variables when it starts its subsystems, so they must be set before
        // OpenWindow. The last argument 1 replaces a value already there, such as the display of a
        // developer's own desktop.
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Xvfb's OpenGL is Mesa's, whose unloaded driver keeps allocations the leak checker reports;
        // the window, its events and presenting are the same with SDL's own renderer and framebuffer.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // The software renderer draws into the window's surface, which SDL may itself back with an
        // accelerated texture. The 0 rules that out, so OpenGL does not come in by this second
        // way.
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }

    // A window of this size, drawn by the frame loop.
    static void OpenWindow(int width, int height) {
        Engine::RenderDevice::Options o;
        o.headless = false;
        o.width = width;
        o.height = height;
        Engine::RenderDevice::Open(o);
        // From here on a bare Frame::Tick handles window events and draws, which is all the tests
        // call to get a picture.
        Engine::RenderDevice::InstallFrameHandlers();
    }
};

// One window lives through all the steps, so each starts from what the one before left: the device
// loss is tested at the resized 800 x 450, with the green picture still behind.
TEST_F(WindowTest, OpensDrawsFollowsResizesSurvivesDeviceLossAndQuits) {
    OpenWindow(450, 800);
    EXPECT_FALSE(Engine::RenderDevice::isHeadless());
    EXPECT_EQ(Engine::Screen::width(), 450);
    EXPECT_EQ(Engine::Screen::height(), 800);

    // The picture is as large as the reference, and 450/720 and 800/1280 are both 0.625, so it
    // fills the window exactly.
    AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    RunFrames(5);
    const auto shot = Engine::RenderDevice::Capture();
    ASSERT_EQ(shot.width, 450);
    EXPECT_LE(ColourDistance(shot.At(225, 400), kGreen), 2);

    // A new window size becomes the screen size.
    Engine::RenderDevice::Resize(800, 450);
    RunFrames(3);
    EXPECT_EQ(Engine::Screen::width(), 800);
    EXPECT_EQ(Engine::Screen::height(), 450);

    // A lost graphics device: pictures are made again and still drawn.
    WritePng(mResources.path() / "Pics" / "blue.png", 8, 8, {{{0, 0, 8, 8}, kBlue}});
    AddImage("Blue", {0, 0}, {200, 200}, Engine::Color::White(), "Pics/blue");
    // The blue picture has to be loaded before its count is taken. Otherwise its first load could
    // pass for the reload after the reset.
    RunFrames(1);
    const int made = Engine::RenderDevice::textures().texturesCreated();
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    RunFrames(1);
    EXPECT_EQ(Engine::RenderDevice::textures().texturesCreated(), made + 1);
    const auto after = Engine::RenderDevice::Capture();
    // The blue square sits around the centre, so the top of the middle column must still show the
    // green picture.
    EXPECT_LE(ColourDistance(after.At(after.width / 2, after.height / 2), kBlue), 2);
    EXPECT_LE(ColourDistance(after.At(after.width / 2, 5), kGreen), 2);

    // Closing the window ends the game.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    RunFrames(1);
    EXPECT_TRUE(Engine::Application::quitRequested());
    // The quit request is static state and would otherwise still be set for tests that run later
    // in the same process.
    Engine::Application::ClearQuit();
    Engine::RenderDevice::Close();
    EXPECT_FALSE(Engine::RenderDevice::isOpen());
}

TEST_F(WindowTest, AFrameIsDrawnOnlyWhenWhatItShowsChangesOrTheWindowAsks) {
    OpenWindow(450, 800);
    auto* back = AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    auto* label = AddText("Label", {0, 200}, {400, 80}, "Energy 50", 32);
    // Ticks one frame at a time and notes whether each was shown, so index 0 is the first frame
    // after a change.
    auto shownOver = [](int frames) {
        std::vector<bool> shown;
        for (int i = 0; i < frames; ++i) {
            Engine::Frame::Tick();
            shown.push_back(Engine::RenderDevice::lastFrameShown());
        }
        return shown;
    };
    // A new picture is drawn twice (the second settles resampled copies), then left on screen.
    EXPECT_EQ(shownOver(4), (std::vector<bool>{true, true, false, false}));

    back->SetColor({0, 0, 1, 1});
    EXPECT_EQ(shownOver(3), (std::vector<bool>{true, true, false}));
    const auto blue = Engine::RenderDevice::Capture();
    // Row 700 is clear of the label, which covers rows 250 to 300: its centre is 200 x 0.625 = 125
    // pixels above row 400.
    EXPECT_LE(ColourDistance(blue.At(225, 700), kBlue), 2);
    shownOver(2);

    label->SetText("Energy 49");
    EXPECT_TRUE(shownOver(1)[0]) << "a changed text";
    // The second drawing of the changed text falls within these two frames, so it cannot be
    // mistaken for an effect of the move that follows.
    shownOver(2);
    // One point is 0.625 pixel here, so even a move of less than a pixel has to count as a change.
    back->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({1, 0});
    EXPECT_TRUE(shownOver(1)[0]) << "a moved picture";
    shownOver(2);

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    // The wait must leave the event to be handled by the next tick, which shows a frame only
    // because of it.
    EXPECT_TRUE(Engine::RenderDevice::WaitForEvents(10)) << "a queued event ends the wait at once";
    EXPECT_TRUE(shownOver(1)[0]) << "the window was exposed";
    EXPECT_TRUE(Engine::RenderDevice::eventsArrived());
    Engine::RenderDevice::Close();
}

// The picture on screen as it stands, without drawing a frame.
uint32_t OnScreen(int x, int y) {
    // Zeroed so that a read that writes nothing gives black, 255 away from each colour the tests
    // look for.
    uint8_t rgba[4] = {};
    const SDL_Rect one{x, y, 1, 1};
    // On a little-endian machine ABGR8888 lies in memory as the bytes r, g, b, a. The 4 is the
    // length of a row in bytes, for one pixel.
    SDL_RenderReadPixels(Engine::RenderDevice::sdlRenderer(), &one, SDL_PIXELFORMAT_ABGR8888, rgba, 4);
    // Packs the bytes as 0xRRGGBBAA, the order ColourDistance expects. The casts come first
    // because a byte of 128 or more shifted by 24 would overflow an int.
    return (uint32_t(rgba[0]) << 24) | (uint32_t(rgba[1]) << 16) | (uint32_t(rgba[2]) << 8) | rgba[3];
}

TEST_F(WindowTest, APieceThatChangesIsDrawnAgainWithoutTrailsOrLosingTheRest) {
    OpenWindow(360, 640);  // half the reference size: 0.5 pixel per point
    AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    // Its centre lands at pixel 180 - 200 x 0.5 = 80 across, row 320, and it covers 55 to 105
    // across. The still one is centred at 280.
    auto* moving = AddImage("Moving", {-200, 0}, {100, 100}, {1, 0, 0, 1});
    AddImage("Still", {200, 0}, {100, 100}, {0, 0, 1, 1});
    RunFrames(3);
    EXPECT_LE(ColourDistance(OnScreen(80, 320), kRed), 2);

    moving->SetColor({1, 1, 0, 1});
    RunFrames(1);
    EXPECT_LE(ColourDistance(OnScreen(80, 320), kYellow), 2);
    EXPECT_LE(ColourDistance(OnScreen(280, 320), kBlue), 2) << "the piece that did not change is still there";

    // 300 points up is 150 pixels, so the centre goes from row 320 to row 170 and the two places
    // do not overlap.
    moving->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({-200, 300});
    RunFrames(1);
    EXPECT_LE(ColourDistance(OnScreen(80, 170), kYellow), 2) << "drawn where it went";
    EXPECT_LE(ColourDistance(OnScreen(80, 320), kGreen), 2) << "and gone from where it was";
    EXPECT_LE(ColourDistance(OnScreen(280, 320), kBlue), 2);
    EXPECT_LE(ColourDistance(OnScreen(180, 600), kGreen), 2);
    Engine::RenderDevice::Close();
}

TEST_F(WindowTest, APieceThatMovesIsTheOnlyPartDrawnAndSentToTheDisplay) {
    OpenWindow(450, 800);  // 0.625 pixel per point
    AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    auto* hand = AddImage("Hand", {0, 0}, {80, 80}, {1, 0, 0, 1});
    // Three frames let the double drawing of a new picture finish, so the third is already idle.
    RunFrames(3);
    EXPECT_FALSE(Engine::RenderDevice::lastFrameShown());
    EXPECT_EQ(Engine::RenderDevice::lastFrameDrawn().w, 0) << "a frame that changes nothing draws nothing";

    // From pixels 200..250 across to 210..260; rows 375..425 from the top.
    hand->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({16, 0});
    RunFrames(1);
    ASSERT_TRUE(Engine::RenderDevice::lastFrameShown());
    const auto drawn = Engine::RenderDevice::lastFrameDrawn();
    // The region must hold both the old and the new place, or the hand would leave a trail. These
    // are inequalities because it may be somewhat larger than the exact 200..260 by 375..425.
    EXPECT_LE(drawn.x, 200);
    EXPECT_GE(drawn.x + drawn.w, 260);
    EXPECT_LE(drawn.y, 375);
    EXPECT_GE(drawn.y + drawn.h, 425);
    // The limit is 18000 pixels, while old and new place together take 60 x 50 = 3000, which
    // leaves room for a margin.
    EXPECT_LT(drawn.w * drawn.h, 450 * 800 / 20) << "the hand's region, not the window";
    EXPECT_LT(Engine::RenderDevice::lastFrameMotion(), std::numeric_limits<double>::infinity());
    // Column 255 is covered only after the move and column 205 only before it, so the pair proves
    // both the drawing and the clearing.
    EXPECT_LE(ColourDistance(OnScreen(255, 400), kRed), 2);
    EXPECT_LE(ColourDistance(OnScreen(205, 400), kGreen), 2);

    // A window that asks for its picture gets all of it; how fast things moved is then unknown.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    RunFrames(1);
    EXPECT_EQ(Engine::RenderDevice::lastFrameDrawn().w, 450);
    EXPECT_EQ(Engine::RenderDevice::lastFrameDrawn().h, 800);
    EXPECT_EQ(Engine::RenderDevice::lastFrameMotion(), std::numeric_limits<double>::infinity());
    Engine::RenderDevice::Close();
}

TEST_F(WindowTest, TwoPiecesChangingFarApartAreDrawnAsTwoPartsAndNothingBetween) {
    OpenWindow(450, 800);
    AddImage("Back", {0, 0}, {720, 1280}, {0, 1, 0, 1});
    auto* top = AddImage("Top", {-200, 400}, {80, 80}, {1, 0, 0, 1});
    auto* bottom = AddImage("Bottom", {200, -400}, {80, 80}, {0, 0, 1, 1});
    // Near covers rows of about 169 to 219 and Top rows 125 to 175, so the two overlap slightly.
    // It stays still in the first step and so adds no part there.
    auto* near = AddImage("Near", {-200, 330}, {80, 80}, {1, 0, 0, 1});
    RunFrames(3);

    top->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({-184, 400});
    bottom->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({216, -400});
    RunFrames(1);
    const auto parts = Engine::RenderDevice::lastFrameParts();
    ASSERT_EQ(parts.size(), 2u);
    // A moved piece needs 60 x 50 = 3000 pixels, under the limit of 6400. A single region around
    // both pieces would be 310 x 550.
    for (const auto& part : parts) EXPECT_LT(part.w * part.h, 80 * 80) << "each piece's own region";
    EXPECT_LE(ColourDistance(OnScreen(105, 150), kRed), 2);
    EXPECT_LE(ColourDistance(OnScreen(365, 650), kBlue), 2);
    EXPECT_LE(ColourDistance(OnScreen(225, 400), kGreen), 2);

    // Pieces close together are one part.
    top->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({-200, 400});
    near->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({-184, 330});
    RunFrames(1);
    EXPECT_EQ(Engine::RenderDevice::lastFrameParts().size(), 1u);
    EXPECT_LE(ColourDistance(OnScreen(95, 150), kRed), 2);
    // Top covered columns 85 to 135 and is now back at 75 to 125. Near reaches column 135 too but
    // starts below row 168, so the background must show here.
    EXPECT_LE(ColourDistance(OnScreen(130, 150), kGreen), 2) << "gone from where it was";

    // Changes all over are one part that holds them all.
    std::vector<Engine::Image*> spread;
    for (int i = 0; i < 6; ++i)
        spread.push_back(AddImage("Spread", {40.f * i, -500.f + 60 * i}, {20, 20}, Engine::Color::White()));
    // Lets the new pictures settle first, so the parts counted below come from the colour change
    // alone.
    RunFrames(3);
    // Six separate places change, from white to red, so a red pixel at each also proves that the
    // single part reached it.
    for (auto* image : spread) image->SetColor({1, 0, 0, 1});
    RunFrames(1);
    ASSERT_EQ(Engine::RenderDevice::lastFrameParts().size(), 1u);
    for (int i = 0; i < 6; ++i)
        EXPECT_LE(ColourDistance(OnScreen(225 + 25 * i, 400 - int(0.625f * float(-500 + 60 * i))), kRed), 2) << i;
    Engine::RenderDevice::Close();
}

TEST_F(WindowTest, ANewSceneLetsThePicturesOfTheOldOneGo) {
    WritePng(mResources.path() / "Pics" / "old.png", 64, 64, {{{0, 0, 64, 64}, kBlue}});
    WritePng(mResources.path() / "Pics" / "new.png", 64, 64, {{{0, 0, 64, 64}, kRed}});
    // The function holds a pointer to the running test, so the scene may be loaded only while that
    // test object exists.
    Engine::SceneManager::Register("Old", [this] {
        // Drops the canvas pointer kept from before, so that AddImage does not put the picture on
        // a canvas of the previous scene.
        mCanvas = nullptr;
        AddImage("Picture", {0, 0}, {64, 64}, Engine::Color::White(), "Pics/old");
    });
    Engine::SceneManager::Register("New", [this] {
        mCanvas = nullptr;
        AddImage("Picture", {0, 0}, {64, 64}, Engine::Color::White(), "Pics/new");
    });
    // At the reference size one point is one pixel, so the 64 x 64 picture is shown at its own
    // size around (360, 640).
    OpenWindow(720, 1280);
    Engine::SceneManager::LoadSceneNow("Old");
    RunFrames(2);
    EXPECT_EQ(Engine::RenderDevice::textures().size(), 1u);
    // Unlike LoadSceneNow above, this is followed by a single frame, in which the scene must
    // change, its picture load and the old one be released.
    Engine::SceneManager::LoadScene("New");
    RunFrames(1);
    EXPECT_EQ(Engine::RenderDevice::textures().size(), 1u) << "only the new scene's picture is held";
    // 64 x 64 pixels of 4 bytes make 16384, so the total also shows that no further copy is
    // counted.
    EXPECT_EQ(Engine::RenderDevice::textures().bytes(), size_t(64) * 64 * 4);
    EXPECT_LE(ColourDistance(OnScreen(360, 640), kRed), 2);
    Engine::RenderDevice::Close();
}

}  // namespace
}  // namespace RenderTests
