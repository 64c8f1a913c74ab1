/*
 * Converts between screen pixels and canvas units with one cached factor, and adds up rectangle
 * positions. Both conversions run Init themselves on first use; after a change of screen size Init
 * must be called again.
 */
#include "common/ui/ui_util.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Common::UI {

void UIUtil::Init() {
    const float width = float(Engine::Screen::width()), height = float(Engine::Screen::height());
    auto& s = S();
    if (width > 0) s.factor = 720.0f / width;
    // Replaces the width factor when the screen is too wide: 1440 x 1080 has ratio 0.75, so 1280 /
    // 1080 = 1.185 is used instead of 0.5.
    if (width > 0 && height > 0 && height / width < kAspect) s.factor = 1280.0f / height;
    s.inited = true;
}

Engine::Vec2 UIUtil::ScreenToCanvas(Engine::Vec2 screen) {
    if (!S().inited) Init();
    return screen * S().factor;
}

Engine::Vec2 UIUtil::CanvasToScreen(Engine::Vec2 canvas) {
    if (!S().inited) Init();
    return canvas / S().factor;
}

Engine::Vec2 UIUtil::UIWorldPosition(Engine::GameObject* object) {
    Engine::Vec2 sum;
    const Engine::RectTransform* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
    // The walk ends at the first ancestor without a rectangle. Only anchored positions count;
    // scale, rotation and anchors do not.
    while (rect) {
        sum = sum + rect->anchoredPosition();
        Engine::GameObject* parent = rect->gameObject()->parent();
        rect = parent ? parent->GetComponent<Engine::RectTransform>() : nullptr;
    }
    return sum;
}

}  // namespace Common::UI
