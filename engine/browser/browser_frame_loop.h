#pragma once
// The frame loop of the browser build. The browser calls a frame per display refresh
// (requestAnimationFrame); after a frame the game may say how long to wait before the next one
// (a still screen, slow motion), and refreshes until then are skipped unless an input event
// arrives, as the desktop's window sleeps.
#include <functional>

namespace Engine::Browser {

// Starts the loop and returns at once; the page runs it from then on. `waitAfterFrame` answers, after
// each frame, the seconds to wait before the next one (0: the next refresh).
void RunFrameLoop(std::function<double()> waitAfterFrame);

// While on, every refresh runs a frame whatever `waitAfterFrame` says (scripted input arrives as
// no browser event, so nothing else would wake the loop for it).
void KeepRunning(bool on);

}  // namespace Engine::Browser
