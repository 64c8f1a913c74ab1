// Lock counters, the timed lock on unscaled time, and taps kept from what lies beneath.
#include <gtest/gtest.h>

#include "common/ui/lock_canvas_manager.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using Common::UI::LockCanvasManager;

namespace {

// Builds the lock manager afresh for each test and reads its two images through their own active
// flags.
class LockCanvas : public UiTest::UiTestBase {
protected:
    void SetUp() override {
        // The base set-up comes first, since the manager is built on what it prepares.
        UiTestBase::SetUp();
        manager = LockCanvasManager::Build();
        RunFrames(1);  // started: both images hidden
    }
    bool grayShown() const { return manager->LockImageGray->activeSelf(); }
    bool transparentShown() const { return manager->LockImageTransparent->activeSelf(); }
    LockCanvasManager* manager = nullptr;
};

// Plays short strings of lock and unlock calls against the manager and compares both counters,
// both images and the overall locked state. An image shows only while its own counter is above
// zero, whereas the locked state looks at the two counters together.
TEST_F(LockCanvas, CountersShowAndHideTheImages) {
    // G: LockScreen, g: UnlockScreen, T: LockScreenTransparent, t: UnlockScreenTransparent.
    const struct {
        const char* name;
        const char* ops;
        // Counters are signed and not clamped: "gGG" goes -1, 0, 1, so an early unlock uses up one
        // later lock. In "Gt" they end at 1 and -1; the gray image shows, but the sum is 0 and the
        // screen does not count as locked.
        int gray, transparent;
        bool grayShown, transparentShown, locked;
    } cases[] = {
        {"two locks, one unlock", "GGg", 1, 0, true, false, true},
        {"two locks, two unlocks", "GGgg", 0, 0, false, false, false},
        {"unlock first goes below zero", "g", -1, 0, false, false, false},
        {"then a lock only reaches zero", "gG", 0, 0, false, false, false},
        {"and a second lock shows", "gGG", 1, 0, true, false, true},
        {"transparent lock", "T", 0, 1, false, true, true},
        {"the test is on the sum", "Gt", 1, -1, true, false, false},
    };
    for (auto& c : cases) {
        // Zeroes both counters, so no case inherits from the one before; that is why "gG" repeats
        // the unlock of the row above it.
        manager->ForceUnlockScreen();
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'G':
                    manager->LockScreen();
                    break;
                case 'g':
                    manager->UnlockScreen();
                    break;
                case 'T':
                    manager->LockScreenTransparent();
                    break;
                case 't':
                    manager->UnlockScreenTransparent();
                    break;
            }
        }
        EXPECT_EQ(manager->grayLockCount(), c.gray) << c.name;
        EXPECT_EQ(manager->transparentLockCount(), c.transparent) << c.name;
        EXPECT_EQ(grayShown(), c.grayShown) << c.name;
        EXPECT_EQ(transparentShown(), c.transparentShown) << c.name;
        EXPECT_EQ(manager->IsScreenLocked(), c.locked) << c.name;
    }
    // The last case left 1 and -1, so this also shows that forcing sets the counters to zero
    // whatever their sign.
    manager->ForceUnlockScreen();
    EXPECT_EQ(manager->grayLockCount(), 0);
    EXPECT_FALSE(grayShown());
}

TEST_F(LockCanvas, TimedLockRunsOnUnscaledTimeAndAShorterOneDoesNotCutIt) {
    Time::SetTimeScale(0);  // game time stands still; the lock still runs out
    manager->LockScreenTransparent(2.0f);
    // If the later call replaced the first, the image would be gone after about five frames; the
    // later of the two ends must win.
    manager->LockScreenTransparent(0.5f);
    RunFrames(19, 0.1);  // 1.9 s
    EXPECT_TRUE(transparentShown());
    EXPECT_TRUE(manager->IsScreenLocked());
    // Brings the total to 2.1 s, just past the longer lock.
    RunFrames(2, 0.1);
    // The scale is set through a static call, not held by the manager, so it is put back here.
    Time::SetTimeScale(1);
    EXPECT_FALSE(transparentShown());
    EXPECT_FALSE(manager->IsScreenLocked());
}

TEST_F(LockCanvas, TimedLockAndTransparentCounterWaitForEachOther) {
    // The timer runs out first: the counter keeps the image.
    manager->LockScreenTransparent();
    manager->LockScreenTransparent(0.5f);
    // 1 s is well past the 0.5 s timer, so only the counter can still hold the image.
    RunFrames(10, 0.1);
    EXPECT_TRUE(transparentShown());
    // The image goes within this call, with no frame run, because nothing else holds it.
    manager->UnlockScreenTransparent();
    EXPECT_FALSE(transparentShown());

    // The counter goes first: the timer keeps the image until it ends.
    manager->LockScreenTransparent(0.5f);
    manager->LockScreenTransparent();
    // The counter is back at 0 while the timer has its full 0.5 s left.
    manager->UnlockScreenTransparent();
    EXPECT_TRUE(transparentShown());
    RunFrames(6, 0.1);
    EXPECT_FALSE(transparentShown());
}

TEST_F(LockCanvas, TapsDoNotReachWhatLiesBeneath) {
    // Created after the lock canvas from SetUp, so the lock has to come out on top although it was
    // built first.
    Canvas* screen = CreateCanvas("Screen");
    auto* button = UiTest::Box("Button", screen->gameObject(), {100, 100, 200, 100})->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    for (bool gray : {true, false}) {
        if (gray)
            manager->LockScreen();
        else
            manager->LockScreenTransparent();
        // This tap hits the locked screen and must not count; the same tap after the forced unlock
        // must. One click a pass gives 2, while a leaking lock would give more.
        Tap({150, 150});
        manager->ForceUnlockScreen();
        Tap({150, 150});
    }
    EXPECT_EQ(clicks, 2);
}

}  // namespace
