#pragma once
// Frame time. The clock either follows the machine's steady clock (a window) or steps by a fixed
// or hand-set amount per frame (headless runs and tests: as fast as the machine goes, repeatable).
#include <cstdint>

namespace Engine {

class Time {
public:
    static float deltaTime() { return float(sDelta); }  // scaled
    static float unscaledDeltaTime() { return float(sUnscaledDelta); }
    static float time() { return float(sTime); }  // scaled, since start
    static double timeAsDouble() { return sTime; }
    static float unscaledTime() { return float(sUnscaledTime); }
    static double unscaledTimeAsDouble() { return sUnscaledTime; }
    static float realtimeSinceStartup() { return float(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble();
    static float timeScale() { return float(sTimeScale); }
    static void SetTimeScale(float scale) { sTimeScale = scale < 0 ? 0 : scale; }
    static int64_t frameCount() { return sFrameCount; }

private:
    friend class Clock;
    static inline double sDelta = 0, sUnscaledDelta = 0, sTime = 0, sUnscaledTime = 0, sTimeScale = 1;
    static inline int64_t sFrameCount = 0;
};

class Clock {
public:
    enum class Mode { Real, Stepped };

    static Mode mode() { return sMode; }
    // Stepped mode: every frame advances by `step` seconds (game and real time alike).
    static void UseSteppedTime(double step = 1.0 / 60.0);
    static void UseRealTime();
    static void SetStep(double step) { sStep = step; }
    static double step() { return sStep; }
    // Stepped mode: the next frame advances by `seconds` instead of the step (once).
    static void SetNextDelta(double seconds) { sNextDelta = seconds; }
    // Stepped mode: moves real time on without a frame (a long stall, a slow disk).
    static void AdvanceRealTime(double seconds) { sSteppedReal += seconds; }
    // Frames longer than this are cut to it in real mode (a debugger pause, a dragged window).
    static inline double maximumDeltaTime = 1.0 / 3.0;

    // Called by the frame loop at the start of a frame.
    static void BeginFrame();
    // Back to time zero in stepped mode (tests).
    static void Reset(double step = 1.0 / 60.0);

private:
    friend class Time;
    static inline Mode sMode = Mode::Stepped;
    static inline double sStep = 1.0 / 60.0;
    static inline double sNextDelta = -1;
    static inline double sSteppedReal = 0;
    static inline double sLastReal = -1;
};

}  // namespace Engine
