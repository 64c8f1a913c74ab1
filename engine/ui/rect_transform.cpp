/*
 * Works out interface rectangles from the parent's size, the anchors, the pivot and the size
 * delta, and converts points between screen and local space. The transform's local position is
 * what is stored; the anchored position is its offset from a reference point derived from the
 * anchors. When that point moves, the next read shifts the object along with it, so even const
 * getters may change the transform. World geometry needs a fixed order: lay out the outermost
 * canvas, let the chain of parents follow its references, then read the matrix.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace Engine {

namespace {
// Root canvases place themselves over the screen before anyone reads their geometry.
void LayOutRootCanvas(const GameObject* go) {
    // The walk goes on past the first canvas, so the last one found is the outermost.
    Canvas* top = nullptr;
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) top = c;
    if (top) top->UpdateLayout();
}
}  // namespace

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject()->parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

Vec2 RectTransform::size() const {
    Vec2 parentSize{};
    if (auto* p = parentRect()) parentSize = p->size();
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a size delta of -20, the width is 800 *
    // 0.5 - 20 = 380. With equal anchors or no parent rectangle, the size delta alone is the size.
    return {parentSize.x * (mAnchorMax.x - mAnchorMin.x) + mSizeDelta.x,
            parentSize.y * (mAnchorMax.y - mAnchorMin.y) + mSizeDelta.y};
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return {-mPivot.x * s.x, -mPivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ReferenceIn(const Rect& pr) const {
    const Vec2 min{pr.x + pr.width * mAnchorMin.x, pr.y + pr.height * mAnchorMin.y};
    const Vec2 max{pr.x + pr.width * mAnchorMax.x, pr.y + pr.height * mAnchorMax.y};
    // If pr starts at -400 and is 800 wide, anchors 0.25 and 0.75 give -200 and 200, and a pivot
    // of 0.5 puts the reference at 0.
    return {min.x + (max.x - min.x) * mPivot.x, min.y + (max.y - min.y) * mPivot.y};
}

void RectTransform::FollowReference(Vec2 reference) const {
    const GameObject* parent = gameObject()->parent();
    // If a reference at the parent's right edge goes from 400 to 500, the object moves by 100 and
    // its anchored position stays the same. The first call only records the reference.
    if (mReferenceKnown && mReferenceParent == parent && !(reference == mLastReference)) {
        auto& t = gameObject()->transform();
        const Vec3 p = t.localPosition();
        t.SetLocalPosition({p.x + reference.x - mLastReference.x, p.y + reference.y - mLastReference.y, p.z});
    }
    // A new parent keeps the object where it is and starts over from there.
    mReferenceKnown = true;
    mReferenceParent = parent;
    mLastReference = reference;
}

namespace {
Vec2 AnchorReference(const RectTransform& rt) {
    auto* p = rt.parentRect();
    const Vec2 ref = p ? rt.ReferenceIn(p->rect()) : Vec2{};
    rt.FollowReference(ref);
    return ref;
}
}  // namespace

Vec2 RectTransform::anchoredPosition() const {
    // The reference first: following it may move the object, and the position must be read after.
    const Vec2 ref = AnchorReference(*this);
    return gameObject()->transform().localPosition().xy() - ref;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    auto& t = gameObject()->transform();
    // Follows the reference before writing. Otherwise the next read would still find the old
    // reference and shift the new position by the difference.
    const Vec2 ref = AnchorReference(*this);
    t.SetLocalPosition({ref.x + p.x, ref.y + p.y, t.localPosition().z});
}

void RectTransform::Stretch() {
    mAnchorMin = {0, 0};
    mAnchorMax = {1, 1};
    mSizeDelta = {0, 0};
    mPivot = {0.5f, 0.5f};
    // Comes last because the reference depends on the anchors and pivot set above. The rectangle
    // then covers the parent's exactly.
    SetAnchoredPosition({0, 0});
}

namespace {
// Brings every rectangle from the top down to its reference point before geometry is read.
void FollowReferences(const GameObject* go) {
    std::vector<const RectTransform*> chain;
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* rt = g->GetComponent<RectTransform>()) chain.push_back(rt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (void)(*it)->anchoredPosition();
}
}  // namespace

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    LayOutRootCanvas(gameObject());
    FollowReferences(gameObject());
    const Rect r = rect();
    const Mat4 m = gameObject()->transform().localToWorldMatrix();
    return {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0}),
            m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::screenRect() const {
    const auto c = GetWorldCorners();
    // Turning or a negative scale can put any corner at an extreme, so the bounds are searched
    // over the four. For a turned rectangle they are larger than the rectangle itself.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
    LayOutRootCanvas(gameObject());
    FollowReferences(gameObject());
    const auto& t = gameObject()->transform();
    const Vec3 s = t.lossyScale();
    // A zero scale cannot be inverted; local is then left unwritten, and ContainsScreenPoint
    // reports false.
    if (s.x == 0 || s.y == 0) return false;
    local = t.InverseTransformPoint({screen.x, screen.y, 0}).xy();
    return true;
}

Vec2 RectTransform::LocalPointToScreenPoint(Vec2 local) const {
    LayOutRootCanvas(gameObject());
    FollowReferences(gameObject());
    return gameObject()->transform().TransformPoint({local.x, local.y, 0}).xy();
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

GameObject* CreateUIObject(std::string name, GameObject* parent, Vec2 anchoredPosition, Vec2 size) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    // Needs the parent in place already, since the position is measured from a reference in the
    // parent's rectangle.
    rt->SetAnchoredPosition(anchoredPosition);
    return go;
}

RectTransform* GetOrAddRectTransform(GameObject* object) {
    if (auto* rt = object->GetComponent<RectTransform>()) return rt;
    return object->AddComponent<RectTransform>();
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screen, const Camera*,
                                                              Vec2& local) {
    return rect && rect->ScreenPointToLocalPoint(screen, local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screen, const Camera*) {
    return rect && rect->ContainsScreenPoint(screen);
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera*, Vec3 world) { return world.xy(); }

}  // namespace Engine
