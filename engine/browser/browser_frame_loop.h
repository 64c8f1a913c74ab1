#pragma once
// The frame loop of the browser build. The browser calls a frame per display refresh
// (requestAnimationFrame); after a frame the game may say how long to wait before the next one
// (a still screen, slow motion). A short wait skips refreshes; a longer one stops the refresh
// callbacks altogether until it is over or input arrives, so a page at rest costs the browser
// nothing, as the desktop's window sleeps.
#include <cstdint>
#include <functional>

namespace Engine::Browser {

// Starts the loop and returns at once; the page runs it from then on. `waitAfterFrame` answers, after
// each frame, the seconds to wait before the next one (0: the next refresh).
void RunFrameLoop(std::function<double()> waitAfterFrame);

// While on, every refresh runs a frame whatever `waitAfterFrame` says (scripted input arrives as
// no browser event, so nothing else would wake the loop for it).
void KeepRunning(bool on);

// What the loop has done since the page opened, for the page's tests and benchmark.
struct FrameLoopCounts {
    int64_t refreshes = 0;     // refresh callbacks run
    int64_t frames = 0;        // game frames among them
    int64_t shown = 0;         // frames that drew something
    int64_t sleeps = 0;        // times the refresh callbacks stopped for a wait
    int64_t wokenByInput = 0;  // sleeps that input ended before their time
    double sleepLeft = 0;      // seconds until the sleep under way ends by itself; 0 when awake
};
FrameLoopCounts FrameLoopCountsSoFar();

}  // namespace Engine::Browser
