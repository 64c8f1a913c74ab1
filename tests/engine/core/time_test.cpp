// The clock across an idle window's sleep, and the frames Update code asks for.
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/engine_fixture.h"

namespace {

using Engine::Clock;
using Engine::Time;
// The time one frame of the test clock adds. The expected values below are sums of these steps and
// the slept seconds.
constexpr double kStep = 1.0 / 60.0;

class TimeTest : public TestSupport::EngineTest {};

TEST_F(TimeTest, AnIdleSleepIsGameTimeButNotTheNextFramesDelta) {
    RunFrames(3);
    // Has to come before the time advances: the same advance without it, further down, is not
    // counted as game time.
    Clock::BeginIdleWait();
    Clock::AdvanceRealTime(2.5);  // the window slept
    Clock::BeginFrame();
    EXPECT_NEAR(Time::deltaTime(), kStep, 1e-6) << "what the waking event starts, starts from its beginning";
    EXPECT_NEAR(Time::timeSinceLastFrame(), 2.5 + kStep, 1e-6);
    // Three frames before the sleep and the one after it make four steps, on top of the 2.5
    // seconds.
    EXPECT_NEAR(Time::timeAsDouble(), 2.5 + 4 * kStep, 1e-6);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 2.5 + 4 * kStep, 1e-6);

    Time::SetTimeScale(0.5f);
    Clock::BeginIdleWait();
    Clock::AdvanceRealTime(2);
    Clock::BeginFrame();
    EXPECT_NEAR(Time::deltaTime(), kStep / 2, 1e-6);
    // At half speed the sleep and the step both shrink: (2 + 1/60) / 2 is about 1.008 game
    // seconds.
    EXPECT_NEAR(Time::timeSinceLastFrame(), (2 + kStep) / 2, 1e-6);
    EXPECT_NEAR(Time::unscaledTimeSinceLastFrame(), 2 + kStep, 1e-6);

    // Real time that passes without an idle wait (a stall) is not game time.
    const double before = Time::timeAsDouble();
    Clock::AdvanceRealTime(3);
    Clock::BeginFrame();
    EXPECT_NEAR(Time::timeAsDouble() - before, kStep / 2, 1e-6);
    EXPECT_NEAR(Time::timeSinceLastFrame(), Time::deltaTime(), 1e-9);
}

TEST_F(TimeTest, TheSoonestFrameAskedForHoldsUntilTheNextFrame) {
    const double never = std::numeric_limits<double>::infinity();
    // Infinity stands for no request at all.
    EXPECT_EQ(Time::secondsUntilRequestedFrame(), never);
    Time::RequestFrameWithin(3);
    Time::RequestFrameWithin(1.5);
    Time::RequestFrameWithinRealTime(4);
    // The smallest of 3, 1.5 and 4 wins, whatever the order of the calls.
    EXPECT_NEAR(Time::secondsUntilRequestedFrame(), 1.5, 1e-9);
    Clock::AdvanceRealTime(1);
    EXPECT_NEAR(Time::secondsUntilRequestedFrame(), 0.5, 1e-9) << "it comes nearer as real time passes";
    Clock::AdvanceRealTime(1);
    // 1.5 - 2 would be negative; the result stops at 0.
    EXPECT_EQ(Time::secondsUntilRequestedFrame(), 0) << "overdue";
    RunFrames(1);
    EXPECT_EQ(Time::secondsUntilRequestedFrame(), never) << "asked again each frame";

    Time::SetTimeScale(0.5f);
    Time::RequestFrameWithin(1);
    // 1 game second / 0.5 = 2 real seconds.
    EXPECT_NEAR(Time::secondsUntilRequestedFrame(), 2, 1e-9) << "game seconds at half speed";
    RunFrames(1);
    Time::SetTimeScale(0);
    Time::RequestFrameWithin(1);
    EXPECT_EQ(Time::secondsUntilRequestedFrame(), never) << "game time stands still";
    Time::RequestFrameWithinRealTime(1);
    EXPECT_NEAR(Time::secondsUntilRequestedFrame(), 1, 1e-9) << "real time goes on";
}

}  // namespace
