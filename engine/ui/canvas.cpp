/*
 * Works out how a canvas covers the screen and in which order canvases are drawn. A root canvas
 * derives one scale from the screen and reference sizes, and UpdateLayout writes it with size and
 * position into the object's transform. screenRect repeats that layout on a root before answering,
 * and both point conversions go through it, so they follow a resized screen. Nested canvases take
 * their scale from the root.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

namespace {
Vec2 ScreenSize(Vec2 reference) {
    const int w = Screen::width(), h = Screen::height();
    // Without a usable screen size the reference stands in, which makes the scale 1 for a positive
    // reference.
    if (w <= 0 || h <= 0) return reference;
    return {float(w), float(h)};
}
}  // namespace

void Canvas::Awake() {
    GetOrAddRectTransform(gameObject());
    EventSystem::Install();
    UpdateLayout();
}

RectTransform* Canvas::rectTransform() { return GetOrAddRectTransform(gameObject()); }

bool Canvas::isRootCanvas() const {
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* top = this;
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) top = c;
    return top;
}

// With a 720 x 1280 reference on a 1080 x 1280 screen, sx is 1.5 and sy is 1, so Fit takes 1 and
// the whole reference stays visible.
float Canvas::scaleFactor() {
    Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    const Vec2 screen = ScreenSize(mReference);
    const float sx = mReference.x > 0 ? screen.x / mReference.x : 1;
    const float sy = mReference.y > 0 ? screen.y / mReference.y : 1;
    switch (mScaleMode) {
        case CanvasScaleMode::MatchWidth:
            return sx;
        case CanvasScaleMode::MatchHeight:
            return sy;
        case CanvasScaleMode::Fit:
            break;
    }
    return std::min(sx, sy);
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) return;
    const float s = scaleFactor();
    const Vec2 screen = ScreenSize(mReference);
    Vec2 size = mReference;
    if (s > 0) {
        // The free side is divided by the scale so that it fills the screen once scaled: at 1080 x
        // 2400, MatchWidth gives s = 1.5 and a height of 1600 units.
        if (mScaleMode == CanvasScaleMode::MatchWidth) size.y = screen.y / s;
        if (mScaleMode == CanvasScaleMode::MatchHeight) size.x = screen.x / s;
    }
    auto* rt = rectTransform();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    auto& t = transform();
    t.SetLocalEulerAngles({});
    t.SetLocalScale({s, s, 1});
    t.SetPosition({screen.x / 2, screen.y / 2, 0});
}

Rect Canvas::screenRect() {
    if (!isRootCanvas()) return rectTransform()->screenRect();
    UpdateLayout();
    const float s = scaleFactor();
    const Vec2 size = rectTransform()->sizeDelta();
    const Vec2 screen = ScreenSize(mReference);
    // Centred on the screen: a 720 unit wide canvas at scale 1 on 1080 pixels starts at x = 180.
    return {screen.x / 2 - size.x * s / 2, screen.y / 2 - size.y * s / 2, size.x * s, size.y * s};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) {
    const Rect r = screenRect();
    const float s = scaleFactor();
    return {r.x + p.x * s, r.y + p.y * s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) {
    const Rect r = screenRect();
    const float s = scaleFactor();
    if (s == 0) return {};
    return {(screen.x - r.x) / s, (screen.y - r.y) / s};
}

namespace {
// An inactive object hides its whole subtree, while a disabled canvas is only passed over: a
// canvas below it can still be collected as an outermost one.
void CollectCanvases(GameObject* go, std::vector<Canvas*>& out, bool insideCanvas) {
    if (!go->activeSelf()) return;
    bool inside = insideCanvas;
    if (auto* c = const_cast<Canvas*>(Detail::CanvasOf(go)); c && c->enabled()) {
        if (!insideCanvas || c->overrideSorting()) out.push_back(c);
        inside = true;
    }
    for (GameObject* child : go->children()) CollectCanvases(child, out, inside);
}
}  // namespace

std::vector<Canvas*> Canvas::ActiveCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (GameObject* root : World::Get().rootObjects()) CollectCanvases(root, out, false);
    // The sort must be stable, since equal orders keep the hierarchy order in which they were
    // collected.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

Canvas* CreateCanvas(std::string name, int sortingOrder, GameObject* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    // Inside another canvas, sortingOrder counts only with this flag set.
    if (parent) canvas->SetOverrideSorting(true);
    canvas->UpdateLayout();
    return canvas;
}

}  // namespace Engine
