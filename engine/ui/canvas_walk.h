#pragma once
// The one walk over a canvas that drawing and hit testing share: graphics in draw order with the
// world matrix and local rectangle of their object, and the screen area their masks leave visible.
#include <functional>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Detail {

// What a component is to the interface, found once per dynamic type (dynamic casts on every
// component of every frame cost more than the rest of the walk).
enum ComponentKind : unsigned { kOther = 0, kRectTransform = 1, kCanvas = 2, kGraphic = 4, kRectMask = 8 };
unsigned KindOf(const Component* c);
const RectTransform* RectOf(const GameObject* go);
const Canvas* CanvasOf(const GameObject* go);

// The screen area (pixels) a graphic may show in; `clipped` is false when no mask is above it.
struct Clip {
    bool clipped = false;
    Rect area;
    bool Shows(Vec2 screen) const { return !clipped || area.Contains(screen); }
};

// The screen rectangle holding a local rectangle under a world matrix.
Rect ScreenBounds(const Mat4& world, const Rect& local);

using GraphicVisitor = std::function<void(Graphic& graphic, const Mat4& world, const Rect& local, const Clip& clip)>;
// Every drawing graphic of every active canvas, in draw order. Graphics wholly hidden by a mask
// are left out.
void WalkCanvases(const GraphicVisitor& visit);

}  // namespace Engine::Detail
