#pragma once
// When the next frame of a window is due: a still screen sleeps until something is, slow motion is
// shown at a lower rate, anything else at the target frame rate. The desktop loop and the browser's
// ask the same question after each frame.

namespace App {

// How long the frame loop may wait after this frame before the next one (an event cuts it short);
// 0 keeps the target frame rate. `quietFrames` counts the frames in a row that showed nothing new
// (the caller keeps it between frames, starting at 0).
double PacingWait(int& quietFrames);

}  // namespace App
