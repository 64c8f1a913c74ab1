/*
 * Advances the shared clock state once a frame: BeginFrame picks an unscaled delta, from the
 * steady clock or from the step, and derives the scaled delta, both running totals and the frame
 * count from it. Readers then see the same values until the next BeginFrame, except for real time,
 * which is read live in real mode.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>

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
    s.lastReal = -1;
}

void Clock::BeginFrame() {
    auto& s = Time::S();
    double unscaled;
    if (s.mode == Mode::Real) {
        const double now = SteadySeconds();
        // A negative lastReal means no earlier reading, so the first real frame advances by 0. A 2
        // s stall counts as 1/3 s.
        unscaled = s.lastReal < 0 ? 0 : std::min(now - s.lastReal, kMaximumDeltaTime);
        s.lastReal = now;
    } else {
        unscaled = s.nextDelta >= 0 ? s.nextDelta : s.step;
        s.nextDelta = -1;
        s.steppedReal += unscaled;
    }
    s.unscaledDelta = unscaled;
    s.delta = unscaled * s.timeScale;
    s.unscaledTime += unscaled;
    s.time += s.delta;
    ++s.frameCount;
}

void Clock::Reset(double step) {
    Time::S() = Time::State{};
    Time::S().step = step;
}

}  // namespace Engine
