#include "engine/browser/browser_frame_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/frame.h"
#include "engine/render/render_device.h"

namespace Engine::Browser {

namespace {

struct Loop {
    FramePacing pacing;
    int quietFrames = 0;
    double wakeAt = 0;  // seconds of emscripten_get_now; 0: the next refresh
};

bool EventWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

double Due(const FramePacing& p, bool tweensMoveSlowly) {
    return p.secondsUntilDue ? p.secondsUntilDue(tweensMoveSlowly) : 0.0;
}

void Step(void* arg) {
    auto& loop = *static_cast<Loop*>(arg);
    const FramePacing& p = loop.pacing;
    if (Application::quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now() / 1000.0;
    if (now < loop.wakeAt && !EventWaiting()) return;
    Frame::Tick();
    const double frameSeconds = 1.0 / std::max(1, Application::targetFrameRate());
    const bool events = RenderDevice::eventsArrived();
    const bool quiet = !RenderDevice::lastFrameShown() && !events;
    loop.quietFrames = quiet ? loop.quietFrames + 1 : 0;
    loop.wakeAt = 0;
    if (loop.quietFrames >= p.quietFramesBeforeIdle) {
        if (const double due = Due(p, false); due > frameSeconds) loop.wakeAt = now + std::min(due, p.longestIdleWait);
    } else if (!quiet && !events && RenderDevice::lastFrameMotion() < p.slowMotionPixelsPerSecond) {
        const double wait = std::min(Due(p, true), 1.0 / p.slowMotionFrameRate);
        if (wait > frameSeconds) loop.wakeAt = now + wait;
    }
}

}  // namespace

void RunFrameLoop(FramePacing pacing) {
    static Loop loop;  // the page's, for as long as it is open
    loop.pacing = std::move(pacing);
    // 0: the display's own rate; false: return to the caller, the browser calls Step from now on.
    emscripten_set_main_loop_arg(Step, &loop, 0, false);
}

}  // namespace Engine::Browser
