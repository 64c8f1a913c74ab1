#include "engine/browser/browser_frame_loop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/frame.h"
#include "engine/render/render_device.h"

// Any input the game could hear wakes a sleeping loop; listened to on the window before the page's
// own handlers (SDL's among them) see it, so the frame that follows finds SDL's event queued.
// clang-format off
EM_JS(void, atelier_frame_loop_listen, (), {
    const wake = function() { _atelier_frame_loop_wake(); };
    const options = { capture: true, passive: true };
    for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel", "touchstart", "touchmove",
                        "touchend", "touchcancel", "mousedown", "mousemove", "mouseup", "wheel", "keydown",
                        "keyup", "resize", "focus", "blur"])
        window.addEventListener(type, wake, options);
    document.addEventListener("visibilitychange", wake, options);
});
// clang-format on

namespace Engine::Browser {

namespace {

// A wait at least this long is slept through with no refresh callbacks at all; a shorter one skips
// refreshes. A frame may come up to half a refresh early, and a sleep ends that much before its
// time, so the frame lands on the refresh nearest to it.
constexpr double kRefreshSeconds = 1.0 / 60;
constexpr double kShortestSleep = 2 * kRefreshSeconds;
constexpr double kEarly = kRefreshSeconds / 2;

struct Loop {
    std::function<double()> waitAfterFrame;
    double wakeAt = 0;  // seconds of emscripten_get_now; 0: the next refresh
    bool keepRunning = false;
    bool asleep = false;
    long timer = 0;
    FrameLoopCounts counts;
};

Loop& TheLoop() {
    static Loop loop;  // the page's, for as long as it is open
    return loop;
}

bool EventWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void Wake(Loop& loop) {
    loop.wakeAt = 0;
    if (!loop.asleep) return;
    loop.asleep = false;
    ++loop.counts.wokenByInput;
    emscripten_clear_timeout(loop.timer);
    emscripten_resume_main_loop();
}

void WakeOnTime(void* arg) {
    auto& loop = *static_cast<Loop*>(arg);
    if (!loop.asleep) return;
    loop.asleep = false;
    emscripten_resume_main_loop();  // wakeAt stays: a refresh well before it is skipped
}

void Sleep(Loop& loop, double seconds) {
    loop.asleep = true;
    ++loop.counts.sleeps;
    emscripten_pause_main_loop();
    loop.timer = emscripten_set_timeout(WakeOnTime, (seconds - kEarly) * 1000, &loop);
}

void Step(void* arg) {
    auto& loop = *static_cast<Loop*>(arg);
    if (Application::quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    ++loop.counts.refreshes;
    const double now = emscripten_get_now() / 1000.0;
    if (!loop.keepRunning && now + kEarly < loop.wakeAt && !EventWaiting()) return;
    Frame::Tick();
    ++loop.counts.frames;
    if (RenderDevice::lastFrameShown()) ++loop.counts.shown;
    const double wait = loop.waitAfterFrame ? loop.waitAfterFrame() : 0.0;
    loop.wakeAt = wait > 0 ? now + wait : 0;
    if (!loop.keepRunning && wait >= kShortestSleep && !EventWaiting()) Sleep(loop, wait);
}

}  // namespace

void RunFrameLoop(std::function<double()> waitAfterFrame) {
    Loop& loop = TheLoop();
    loop.waitAfterFrame = std::move(waitAfterFrame);
    atelier_frame_loop_listen();
    // 0: the display's own rate; false: return to the caller, the browser calls Step from now on.
    emscripten_set_main_loop_arg(Step, &loop, 0, false);
}

void KeepRunning(bool on) {
    Loop& loop = TheLoop();
    loop.keepRunning = on;
    if (on) Wake(loop);
}

FrameLoopCounts FrameLoopCountsSoFar() {
    const Loop& loop = TheLoop();
    FrameLoopCounts counts = loop.counts;
    counts.sleepLeft = loop.asleep ? std::max(0.0, loop.wakeAt - emscripten_get_now() / 1000.0) : 0;
    return counts;
}

}  // namespace Engine::Browser

extern "C" EMSCRIPTEN_KEEPALIVE void atelier_frame_loop_wake() { Engine::Browser::Wake(Engine::Browser::TheLoop()); }

// The counts as the page reads them, a JSON object with the names of FrameLoopCounts.
extern "C" EMSCRIPTEN_KEEPALIVE const char* atelier_frame_loop() {
    static char text[256];
    const auto c = Engine::Browser::FrameLoopCountsSoFar();
    std::snprintf(text, sizeof text,
                  R"({"refreshes":%lld,"frames":%lld,"shown":%lld,"sleeps":%lld,"wokenByInput":%lld,"sleepLeft":%.3f})",
                  (long long)c.refreshes, (long long)c.frames, (long long)c.shown, (long long)c.sleeps,
                  (long long)c.wokenByInput, c.sleepLeft);
    return text;
}
