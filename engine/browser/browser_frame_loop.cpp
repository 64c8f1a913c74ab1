#include "engine/browser/browser_frame_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include "engine/core/application.h"
#include "engine/core/frame.h"

namespace Engine::Browser {

namespace {

struct Loop {
    std::function<double()> waitAfterFrame;
    double wakeAt = 0;  // seconds of emscripten_get_now; 0: the next refresh
    bool keepRunning = false;
};

Loop& TheLoop() {
    static Loop loop;  // the page's, for as long as it is open
    return loop;
}

bool EventWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void Step(void* arg) {
    auto& loop = *static_cast<Loop*>(arg);
    if (Application::quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now() / 1000.0;
    if (!loop.keepRunning && now < loop.wakeAt && !EventWaiting()) return;
    Frame::Tick();
    const double wait = loop.waitAfterFrame ? loop.waitAfterFrame() : 0.0;
    loop.wakeAt = wait > 0 ? now + wait : 0;
}

}  // namespace

void RunFrameLoop(std::function<double()> waitAfterFrame) {
    Loop& loop = TheLoop();
    loop.waitAfterFrame = std::move(waitAfterFrame);
    // 0: the display's own rate; false: return to the caller, the browser calls Step from now on.
    emscripten_set_main_loop_arg(Step, &loop, 0, false);
}

void KeepRunning(bool on) { TheLoop().keepRunning = on; }

}  // namespace Engine::Browser
