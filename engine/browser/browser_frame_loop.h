#pragma once
// The frame loop of the browser build. The browser calls a frame per display refresh
// (requestAnimationFrame); while the screen is still and nothing is due, or only slow motion is
// on screen, frames are skipped until an input event arrives or the next one is due, as the
// desktop's window sleeps.
#include <functional>

namespace Engine::Browser {

struct FramePacing {
    // Real seconds until the next thing that moves by itself (a routine, a timer, a re-send) is
    // due; with `tweensMoveSlowly`, running tweens do not count as due every frame.
    std::function<double(bool tweensMoveSlowly)> secondsUntilDue;
    int quietFramesBeforeIdle = 3;         // frames that showed nothing new before frames are skipped
    double longestIdleWait = 0.25;         // seconds
    double slowMotionPixelsPerSecond = 0;  // motion below this is shown at the slow rate
    double slowMotionFrameRate = 20;
};

// Starts the loop and returns at once; the page runs it from then on.
void RunFrameLoop(FramePacing pacing);

}  // namespace Engine::Browser
