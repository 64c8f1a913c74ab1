// Input state from SDL events and from synthetic events, frame by frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/input/input.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class InputTest : public TestSupport::EngineTest {
protected:
    // The screen size is fixed first because the expected positions below are worked out from a
    // height of 1280.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(720, 1280);
        Input::Reset();
    }
    void TearDown() override {
        // Reset keeps the scale, so it has to be put back by hand or the next test would start
        // with this one's.
        Input::SetPixelsPerWindowUnit({1, 1});
        Input::Reset();
        EngineTest::TearDown();
    }
    // SDL events arrive during the Input stage of a frame, after the per-frame reset.
    void FrameWith(const std::vector<SDL_Event>& events) {
        // The handler refers to the caller's events, which live until RunFrames returns. It is
        // removed after one frame, or the next call would deliver them a second time.
        int id = Frame::AddHandler(FrameStage::Input, [&] {
            for (auto& e : events) Input::HandleSdlEvent(e);
        });
        RunFrames(1);
        Frame::RemoveHandler(id);
    }
    // Zeroing the event also leaves the mouse id at 0, so the event counts as a real mouse unless
    // a test says otherwise.
    static SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }
};

TEST_F(InputTest, MouseFromSdlWithTheScreenFlippedUpright) {
    FrameWith({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 1000)});
    // SDL counts rows from the top, the engine from the bottom: 1280 - 1000 = 280.
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 280}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    // The mouse reports as pointer -1, which keeps it apart from touches, whose ids start at 0.
    EXPECT_EQ(Input::pointerEvents()[0].pointerId, -1);

    // A frame without events: the press is news for one frame only, while the button stays held.
    FrameWith({});
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    SDL_Event touchEcho = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0);
    touchEcho.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch: ignored
    FrameWith({touchEcho, Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 1000)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{120, 280}));
    // One event for the real release; the echo, had it counted, would make two and move the mouse
    // to a corner.
    EXPECT_EQ(Input::pointerEvents().size(), 1u);
}

// A window of 360 x 640 units drawn on 720 x 1280 pixels (a phone's browser): the mouse lands on
// the pixel under it, a touch (a share of the window) needs no scale, and Reset keeps the window's.
TEST_F(InputTest, MouseInWindowUnitsLandsOnThePixelsOfAHighDensityWindow) {
    Input::SetPixelsPerWindowUnit({2, 2});
    Input::Reset();
    FrameWith({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 500)});
    // Scaled first, then flipped: 50 x 2 = 100, and 1280 - 500 x 2 = 280.
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 280}));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 360;
    move.motion.y = 640;
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 5;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    FrameWith({move, finger});
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    // The window's lower right corner: 360 x 2 = 720 and 1280 - 640 x 2 = 0.
    EXPECT_EQ(Input::pointerEvents()[0].position, (Vec2{720, 0}));
    // A share of the screen size: 0.25 x 720 = 180 and (1 - 0.75) x 1280 = 320.
    EXPECT_EQ(Input::pointerEvents()[1].position, (Vec2{180, 320}));

    // A window not sized yet gives no scale: a share of nothing would put every press at a corner.
    Input::SetPixelsPerWindowUnit({0, 2});
    // Only the zero part falls back to 1; the other part is taken as given.
    EXPECT_EQ(Input::pixelsPerWindowUnit(), (Vec2{1, 2}));
}

TEST_F(InputTest, TouchesFromSdlCountFromZero) {
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 77;
    down.tfinger.x = 0.5f;
    down.tfinger.y = 0.25f;
    FrameWith({down});
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL's own finger id of 77 is mapped to the lowest free number, so game code can count on 0
    // for a single finger.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{360, 960}));

    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    FrameWith({up});
    // A lifted finger is still listed for the frame in which it ended and is gone in the next.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    FrameWith({});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeysTextAndAxes) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Three bytes of one character and the closing NUL, well within SDL's fixed text array.
    std::strcpy(text.text.text, "\xE4\xBD\xA0");
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    FrameWith({Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, SDLK_w), text, wheel});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_EQ(Input::inputString(), "\xE4\xBD\xA0");
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    // Each wheel notch counts 0.1, so 2 notches give 0.2. The value lasts one frame, as the second
    // half shows.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);

    // Left is still held while W is let go, so the vertical axis returns to 0.
    FrameWith({Key(SDL_KEYDOWN, SDLK_LEFT, true), Key(SDL_KEYUP, SDLK_w)});
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftArrow));  // a repeat is no new press
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    EXPECT_EQ(Input::inputString(), "");

    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0);
    // An unknown axis reads as 0 and leaves a message in the log instead of stopping the game.
    EXPECT_TRUE(mLog.Contains("no axis named \"Jump\""));
}

TEST_F(InputTest, SyntheticEventsApplyAtTheNextFrameInOrder) {
    Input::SimulatePointerDown({10, 20}, 0);
    Input::SimulatePointerMove({30, 40}, 0);
    Input::SimulatePointerUp({30, 40}, 0);
    Input::SimulateScroll(-1);
    // Simulated events are only queued here; the state changes when the next frame runs.
    EXPECT_TRUE(Input::pointerEvents().empty());
    RunFrames(1);
    const auto& events = Input::pointerEvents();
    // Press, move and release in a single frame are kept as three events and not merged. The
    // scroll is no pointer event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].action, PointerAction::Down);
    EXPECT_EQ(events[1].action, PointerAction::Move);
    EXPECT_EQ(events[2].action, PointerAction::Up);
    EXPECT_EQ(events[2].position, (Vec2{30, 40}));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));  // touch 0 drives the mouse as well
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.1f);
    RunFrames(1);
    EXPECT_TRUE(Input::pointerEvents().empty());
}

}  // namespace
