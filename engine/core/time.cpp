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

double Time::realtimeSinceStartupAsDouble() {
    return Clock::sMode == Clock::Mode::Real ? SteadySeconds() : Clock::sSteppedReal;
}

void Clock::UseSteppedTime(double step) {
    sMode = Mode::Stepped;
    sStep = step;
}

void Clock::UseRealTime() {
    sMode = Mode::Real;
    sLastReal = -1;
}

void Clock::BeginFrame() {
    double unscaled;
    if (sMode == Mode::Real) {
        const double now = SteadySeconds();
        unscaled = sLastReal < 0 ? 0 : std::min(now - sLastReal, maximumDeltaTime);
        sLastReal = now;
    } else {
        unscaled = sNextDelta >= 0 ? sNextDelta : sStep;
        sNextDelta = -1;
        sSteppedReal += unscaled;
    }
    Time::sUnscaledDelta = unscaled;
    Time::sDelta = unscaled * Time::sTimeScale;
    Time::sUnscaledTime += unscaled;
    Time::sTime += Time::sDelta;
    ++Time::sFrameCount;
}

void Clock::Reset(double step) {
    sMode = Mode::Stepped;
    sStep = step;
    sNextDelta = -1;
    sSteppedReal = 0;
    sLastReal = -1;
    Time::sDelta = Time::sUnscaledDelta = Time::sTime = Time::sUnscaledTime = 0;
    Time::sTimeScale = 1;
    Time::sFrameCount = 0;
}

}  // namespace Engine
