/*
 * Finds the mask hiding a screen point by walking up from the object's parent. A mask on the
 * object itself does not count, and inactive masks are skipped.
 */
#include "engine/ui/rect_mask.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

void RectMask::Awake() { GetOrAddRectTransform(gameObject()); }

GameObject* RectMask::HiddenBy(GameObject* go, Vec2 screen) {
    for (GameObject* g = go ? go->parent() : nullptr; g; g = g->parent()) {
        auto* mask = g->GetComponent<RectMask>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        if (auto* rt = g->GetComponent<RectTransform>(); rt && !rt->screenRect().Contains(screen)) return g;
    }
    return nullptr;
}

}  // namespace Engine
