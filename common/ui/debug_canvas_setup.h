#pragma once
// The development overlay as a scene holds it: a canvas of its own above everything (kept across
// scenes) with the frame-rate text in the upper-left corner.
#include "common/ui/debug_canvas_controller.h"

namespace Common::UI {

DebugCanvasController* CreateDebugCanvas(bool showFPS, int sortingOrder = 1000);

}  // namespace Common::UI
