#pragma once
// Frame time. The clock either follows the machine's steady clock (a window) or steps by a fixed
// or hand-set amount per frame (headless runs and tests: as fast as the machine goes, repeatable).
#include <cstdint>

#include "engine/core/context.h"

namespace Engine {

class Time {
public:
    static float deltaTime() { return float(S().delta); }  // scaled
    static float unscaledDeltaTime() { return float(S().unscaledDelta); }
    static float time() { return float(S().time); }  // scaled, since start
    static double timeAsDouble() { return S().time; }
    static float unscaledTime() { return float(S().unscaledTime); }
    static double unscaledTimeAsDouble() { return S().unscaledTime; }
    static float realtimeSinceStartup() { return float(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble();
    static float timeScale() { return float(S().timeScale); }
    static void SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
    static int64_t frameCount() { return S().frameCount; }

    // Game time since the frame before, an idle sleep between them included (deltaTime leaves it
    // out): what a delay counted from Update counts down by.
    static float timeSinceLastFrame() { return float(S().sinceLast); }
    static float unscaledTimeSinceLastFrame() { return float(S().unscaledSinceLast); }

    // A frame is wanted within `seconds` of game time (none while time stands still), or of real
    // time: for a delay counted from Update, which an idle window cannot otherwise see coming. It
    // sleeps no longer. Asked again each frame, as the delay is counted.
    static void RequestFrameWithin(double seconds);
    static void RequestFrameWithinRealTime(double seconds);
    // Real seconds until the soonest frame asked for this frame; infinity when none was.
    static double secondsUntilRequestedFrame();

private:
    friend class Clock;
    enum class Mode { Real, Stepped };
    struct State {
        double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0, timeScale = 1;
        double sinceLast = 0, unscaledSinceLast = 0;
        int64_t frameCount = 0;
        Mode mode = Mode::Stepped;
        double step = 1.0 / 60.0;
        double nextDelta = -1;
        double steppedReal = 0;
        double lastReal = -1;
        double idleFrom = -1;       // real time an idle wait began, until the next frame
        double frameWantedAt = -1;  // real time, the soonest asked for this frame
    };
    static State& S() { return Context::Get<State>(); }
    ATELIER_CONTEXT_STATE(State, Clock);
};

class Clock {
public:
    using Mode = Time::Mode;

    static Mode mode() { return Time::S().mode; }
    // Stepped mode: every frame advances by `step` seconds (game and real time alike).
    static void UseSteppedTime(double step = 1.0 / 60.0);
    static void UseRealTime();
    static void SetStep(double step) { Time::S().step = step; }
    static double step() { return Time::S().step; }
    // Stepped mode: the next frame advances by `seconds` instead of the step (once).
    static void SetNextDelta(double seconds) { Time::S().nextDelta = seconds; }
    // Stepped mode: moves real time on without a frame (a long stall, a slow disk).
    static void AdvanceRealTime(double seconds) { Time::S().steppedReal += seconds; }
    // Frames longer than this are cut to it in real mode (a debugger pause, a dragged window).
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
    // The frame loop is about to sleep with nothing on screen moving. The time asleep, up to the next
    // frame, goes to game time but not to that frame's deltaTime: what the event ending the sleep
    // starts, starts from its beginning. So a delay that must run through such sleeps counts
    // timeSinceLastFrame (or reads time()), not deltaTime, and asks for its frame. In stepped mode
    // the sleep is what AdvanceRealTime adds.
    static void BeginIdleWait();

    // Called by the frame loop at the start of a frame.
    static void BeginFrame();
    // Back to time zero in stepped mode (tests).
    static void Reset(double step = 1.0 / 60.0);
};

}  // namespace Engine
