/*
 * Visits the object tree of each active canvas and hands its enabled graphics to a visitor,
 * parents before children. Visit passes the world matrix, rectangle size and mask area down the
 * recursion, so each child is computed from its parent's values. The clip travels by value, so a
 * mask narrows it for its own descendants and not for siblings. KindOf sorts components by type,
 * which lets the walk use static casts.
 */
#include "engine/ui/canvas_walk.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace Engine::Detail {

// Looks the dynamic type up in a per-thread list and runs the dynamic casts only when the type is
// new to that thread. The result is a set of bits, so a type may have several kinds. The component
// must not be null.
unsigned KindOf(const Component* c) {
    static thread_local std::vector<std::pair<const std::type_info*, unsigned>> known;
    const std::type_info* type = &typeid(*c);
    for (auto& [t, k] : known)
        if (t == type) return k;
    unsigned kind = kOther;
    if (dynamic_cast<const RectTransform*>(c)) kind |= kRectTransform;
    if (dynamic_cast<const Canvas*>(c)) kind |= kCanvas;
    if (dynamic_cast<const Graphic*>(c)) kind |= kGraphic;
    if (dynamic_cast<const RectMask*>(c)) kind |= kRectMask;
    known.emplace_back(type, kind);
    return kind;
}

const RectTransform* RectOf(const GameObject* go) {
    for (auto& c : go->components())
        if ((KindOf(c.get()) & kRectTransform) && c->IsAlive()) return static_cast<const RectTransform*>(c.get());
    return nullptr;
}

const Canvas* CanvasOf(const GameObject* go) {
    for (auto& c : go->components())
        if ((KindOf(c.get()) & kCanvas) && c->IsAlive()) return static_cast<const Canvas*>(c.get());
    return nullptr;
}

// All four corners are needed because the matrix may rotate: a 2 x 2 square centred on the origin
// and turned 45 degrees gets bounds about 2.83 wide.
Rect ScreenBounds(const Mat4& world, const Rect& local) {
    const Vec3 corners[4] = {world.MultiplyPoint({local.x, local.y, 0}),
                             world.MultiplyPoint({local.x, local.y + local.height, 0}),
                             world.MultiplyPoint({local.x + local.width, local.y + local.height, 0}),
                             world.MultiplyPoint({local.x + local.width, local.y, 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint areas give size zero instead of a negative one: spans 0 to 10 and 20 to 30 give x0
    // = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlaps(const Rect& a, const Rect& b) {
    // Touching edges count as overlap, so a graphic that starts exactly where the clip ends is
    // still visited.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// parent * TRS(child), without trigonometry for the common unrotated child.
Mat4 ChildWorld(const Mat4& parent, const Transform& t) {
    const Vec3 e = t.localEulerAngles();
    if (e.x != 0 || e.y != 0 || e.z != 0) return parent * t.localMatrix();
    const Vec3 p = t.localPosition(), s = t.localScale();
    // Copying the parent keeps its fourth row, which the loop does not write.
    Mat4 r = parent;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = parent.at(row, 0) * s.x;
        r.at(row, 1) = parent.at(row, 1) * s.y;
        r.at(row, 2) = parent.at(row, 2) * s.z;
        // Reads the parent's columns, because those in r are already scaled by s and would scale
        // the child's position too.
        r.at(row, 3) = parent.at(row, 0) * p.x + parent.at(row, 1) * p.y + parent.at(row, 2) * p.z + parent.at(row, 3);
    }
    return r;
}

// The order matters: the object's own graphics first, then its mask, then its children. A mask
// therefore does not clip graphics on its own object.
void Visit(GameObject* go, const Mat4& world, Vec2 size, bool isStart, Clip clip, const GraphicVisitor& visit) {
    if (!go->activeSelf()) return;
    Rect local{};
    const RectTransform* rt = nullptr;
    unsigned kinds = 0;
    for (auto& c : go->components()) {
        const unsigned kind = KindOf(c.get());
        kinds |= kind;
        if ((kind & kRectTransform) && !rt) rt = static_cast<const RectTransform*>(c.get());
        // The starting canvas is exempt, otherwise an overriding canvas would end its own walk
        // here.
        if ((kind & kCanvas) && !isStart) {
            auto* canvas = static_cast<const Canvas*>(c.get());
            if (canvas->enabled() && canvas->overrideSorting()) return;  // drawn in its own place in the canvas order
        }
    }
    // The pivot is the local origin: size 100 x 40 with pivot (0.5, 0.5) gives a rectangle from
    // (-50, -20).
    if (rt) local = {-rt->pivot().x * size.x, -rt->pivot().y * size.y, size.x, size.y};
    if ((kinds & kGraphic) && (!clip.clipped || Overlaps(clip.area, ScreenBounds(world, local))))
        for (auto& c : go->components())
            if (KindOf(c.get()) & kGraphic) {
                auto* g = static_cast<Graphic*>(c.get());
                if (g->enabled() && g->IsAlive()) visit(*g, world, local, clip);
            }
    if (kinds & kRectMask)
        for (auto& c : go->components())
            if ((KindOf(c.get()) & kRectMask) && static_cast<const RectMask*>(c.get())->enabled()) {
                const Rect area = ScreenBounds(world, local);
                // Nested masks can only shrink the visible area. A rotated mask clips by its
                // screen bounds, and only the first enabled mask on an object counts.
                clip = {true, clip.clipped ? Intersect(clip.area, area) : area};
                break;
            }
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->GetChild(i);
        Vec2 childSize{};
        if (auto* crt = RectOf(child)) {
            // The anchors' share of the parent plus sizeDelta: a parent 400 wide, anchors 0.25 to
            // 0.75 and a delta of 20 give 220. A child without a rectangle passes size zero on to
            // its own children.
            childSize = {size.x * (crt->anchorMax().x - crt->anchorMin().x) + crt->sizeDelta().x,
                         size.y * (crt->anchorMax().y - crt->anchorMin().y) + crt->sizeDelta().y};
            // Comes before ChildWorld reads the child's transform, so that a change made here
            // counts in this same walk.
            crt->FollowReference(rt ? crt->ReferenceIn(local) : Vec2{});
        }
        Visit(child, ChildWorld(world, child->transform()), childSize, false, clip, visit);
    }
}
}  // namespace

void WalkCanvases(const GraphicVisitor& visit) {
    for (Canvas* canvas : Canvas::ActiveCanvasesInDrawOrder()) {
        // The root is laid out before any matrix is read, also when this canvas is a nested one
        // that depends on the root's scale.
        canvas->rootCanvas()->UpdateLayout();
        GameObject* go = canvas->gameObject();
        if (!go->activeInHierarchy()) continue;
        // Starts with an empty clip, so masks above an overriding nested canvas do not limit it.
        Visit(go, go->transform().localToWorldMatrix(), canvas->rectTransform()->size(), true, Clip{}, visit);
    }
}

}  // namespace Engine::Detail
