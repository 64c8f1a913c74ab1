#pragma once
// The one walk over a canvas that drawing and hit testing share: graphics in draw order with the
// world matrix and local rectangle of their object.
#include <functional>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace Engine::Detail {

using GraphicVisitor = std::function<void(Graphic& graphic, const Mat4& world, const Rect& local)>;
// Every drawing graphic of every active canvas, in draw order.
void WalkCanvases(const GraphicVisitor& visit);

}  // namespace Engine::Detail
