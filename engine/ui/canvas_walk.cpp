#include "engine/ui/canvas_walk.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Detail {

namespace {
void Visit(GameObject* go, const Mat4& world, Vec2 size, bool isStart, const GraphicVisitor& visit) {
    if (!go->activeSelf()) return;
    Rect local{};
    const RectTransform* rt = nullptr;
    for (auto& c : go->components()) {
        if (auto* r = dynamic_cast<const RectTransform*>(c.get())) rt = r;
        else if (!isStart)
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && canvas->enabled() && canvas->overrideSorting())
                return;  // drawn in its own place in the canvas order
    }
    if (rt) local = {-rt->pivot().x * size.x, -rt->pivot().y * size.y, size.x, size.y};
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->IsAlive()) visit(*g, world, local);
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->GetChild(i);
        Vec2 childSize{};
        if (auto* crt = child->GetComponent<RectTransform>()) {
            childSize = {size.x * (crt->anchorMax().x - crt->anchorMin().x) + crt->sizeDelta().x,
                         size.y * (crt->anchorMax().y - crt->anchorMin().y) + crt->sizeDelta().y};
            crt->FollowReference(rt ? crt->ReferenceIn(local) : Vec2{});
        }
        Visit(child, world * child->transform().localMatrix(), childSize, false, visit);
    }
}
}  // namespace

void WalkCanvases(const GraphicVisitor& visit) {
    for (Canvas* canvas : Canvas::ActiveCanvasesInDrawOrder()) {
        canvas->rootCanvas()->UpdateLayout();
        GameObject* go = canvas->gameObject();
        if (!go->activeInHierarchy()) continue;
        Visit(go, go->transform().localToWorldMatrix(), canvas->rectTransform()->size(), true, visit);
    }
}

}  // namespace Engine::Detail
