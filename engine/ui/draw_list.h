#pragma once
// What the interface draws this frame, in order (later commands on top). The renderer consumes
// exactly this; nothing here touches pixels.
//
// Screen coordinates are pixels with the origin at the lower-left corner and y up; a renderer
// with a y-down target takes TopDownRect(). Rotation is in degrees, counter-clockwise, about
// `pivot` (a screen point); `rect` is the unrotated rectangle. A mirrored object (one negative
// scale, as a figure turned past 90 degrees about its vertical axis) comes as `flipX`: its picture
// is drawn mirrored left to right inside `rect`, then rotated.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace Engine {

struct DrawCommand {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Rect rect;
    float rotation = 0;
    Vec2 pivot;
    bool flipX = false;
    // Only the part inside `clip` (screen pixels, y up) shows, when `clipped`.
    bool clipped = false;
    Rect clip;
    Color color;
    // Images: the sprite (none: a plain colour rectangle) and the material's mapping.
    std::shared_ptr<Sprite> sprite;
    Vec2 uvScale{1, 1};
    Vec2 uvOffset{0, 0};
    bool preserveAspect = false;
    // Texts: the string, its size in screen pixels (the font size times the canvas scale).
    std::string text;
    float fontSize = 0;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Where it came from (for debugging and tests).
    const GameObject* source = nullptr;

    Rect TopDownRect(int screenHeight) const {
        return {rect.x, float(screenHeight) - rect.y - rect.height, rect.width, rect.height};
    }
};

// Walks every active canvas in draw order and calls `emit` for each visible image and text.
void WalkDrawList(const std::function<void(const DrawCommand&)>& emit);
std::vector<DrawCommand> CollectDrawList();

}  // namespace Engine
