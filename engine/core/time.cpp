/*
 * Advances the frame clock, from the steady clock in real mode or by a set amount in stepped mode.
 * BeginFrame splits the time since the last frame into time slept, measured from BeginIdleWait,
 * and time worked, then clears the idle mark and the frame request. Frame requests therefore have
 * to be repeated each frame.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace Engine {

namespace {
double SteadySeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

double Time::realtimeSinceStartupAsDouble() { return S().mode == Mode::Real ? SteadySeconds() : S().steppedReal; }

void Clock::UseSteppedTime(double step) {
    auto& s = Time::S();
    s.mode = Mode::Stepped;
    s.step = step;
}

void Clock::UseRealTime() {
    auto& s = Time::S();
    s.mode = Mode::Real;
    // Makes the first real frame start with a zero delta instead of measuring from an old reading.
    s.lastReal = -1;
}

void Time::RequestFrameWithin(double seconds) {
    if (S().timeScale > 0) RequestFrameWithinRealTime(seconds / S().timeScale);
}

void Time::RequestFrameWithinRealTime(double seconds) {
    auto& s = S();
    const double at = realtimeSinceStartupAsDouble() + std::max(0.0, seconds);
    // Keeps the soonest request; a negative value means none was made.
    if (s.frameWantedAt < 0 || at < s.frameWantedAt) s.frameWantedAt = at;
}

double Time::secondsUntilRequestedFrame() {
    const auto& s = S();
    if (s.frameWantedAt < 0) return std::numeric_limits<double>::infinity();
    return std::max(0.0, s.frameWantedAt - realtimeSinceStartupAsDouble());
}

void Clock::BeginIdleWait() {
    auto& s = Time::S();
    s.idleFrom = Time::realtimeSinceStartupAsDouble();
}

void Clock::BeginFrame() {
    auto& s = Time::S();
    double unscaled, slept = 0;
    if (s.mode == Mode::Real) {
        const double now = SteadySeconds();
        // With the last frame at 10, idle from 10.01 and now 12, the delta is 0.01 and 1.99 counts
        // as slept. The maximum cuts only the delta, not the sleep.
        const double frameEnd = s.idleFrom >= 0 && s.lastReal >= 0 ? std::max(s.idleFrom, s.lastReal) : now;
        slept = now - frameEnd;
        unscaled = s.lastReal < 0 ? 0 : std::min(frameEnd - s.lastReal, kMaximumDeltaTime);
        s.lastReal = now;
    } else {
        // Read before the step is added, so it holds just what AdvanceRealTime put in.
        if (s.idleFrom >= 0) slept = std::max(0.0, s.steppedReal - s.idleFrom);
        unscaled = s.nextDelta >= 0 ? s.nextDelta : s.step;
        s.nextDelta = -1;
        s.steppedReal += unscaled;
    }
    s.idleFrom = -1;
    s.frameWantedAt = -1;
    s.unscaledDelta = unscaled;
    s.delta = unscaled * s.timeScale;
    s.unscaledSinceLast = slept + unscaled;
    s.sinceLast = s.unscaledSinceLast * s.timeScale;
    s.unscaledTime += s.unscaledSinceLast;
    s.time += s.sinceLast;
    ++s.frameCount;
}

void Clock::Reset(double step) {
    Time::S() = Time::State{};
    Time::S().step = step;
}

}  // namespace Engine
