#pragma once
// The rectangle of an interface object inside its parent's rectangle.
//
// Coordinates: interface objects live under a canvas whose world space is the screen in pixels
// (origin lower-left, y up), so world positions of interface objects are screen points. The
// object's Transform holds the pivot's position; the anchors pick a reference point (or, when
// they differ, a stretched area) in the parent's rectangle:
//   size            = parent size * (anchorMax - anchorMin) + sizeDelta
//   anchoredPosition = pivot position - lerp(anchorMin, anchorMax, pivot) point of the parent
// When the parent's rectangle (or the anchors) change, the object moves with its reference point,
// so the anchored position stays.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Canvas;
class Camera;  // interface canvases draw as overlays; conversions accept a camera for callers' sake

class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return mAnchorMin; }
    void SetAnchorMin(Vec2 v) { mAnchorMin = v; }
    Vec2 anchorMax() const { return mAnchorMax; }
    void SetAnchorMax(Vec2 v) { mAnchorMax = v; }
    // Both anchors at once (a point when they are equal).
    void SetAnchors(Vec2 min, Vec2 max) {
        mAnchorMin = min;
        mAnchorMax = max;
    }
    Vec2 pivot() const { return mPivot; }
    // Moves the rectangle around the pivot, keeping the pivot where it is.
    void SetPivot(Vec2 v) { mPivot = v; }
    Vec2 sizeDelta() const { return mSizeDelta; }
    void SetSizeDelta(Vec2 v) { mSizeDelta = v; }

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // Fills the parent: anchors 0..1, no size difference, centred.
    void Stretch();

    // The rectangle in local space: lower-left corner relative to the pivot, and size.
    Rect rect() const;
    Vec2 size() const;
    // Lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // The bounding rectangle on the screen, in pixels.
    Rect screenRect() const;

    // Screen point to this rectangle's local space (relative to the pivot); false when the point
    // cannot be mapped (a degenerate scale).
    bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
    Vec2 LocalPointToScreenPoint(Vec2 local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    RectTransform* parentRect() const;
    // The nearest canvas at or above this object.
    Canvas* canvas() const;

    // The anchor reference point inside a parent rectangle (local to the parent's pivot).
    Vec2 ReferenceIn(const Rect& parentRect) const;
    // Moves the object by the change of its reference point since the last look.
    void FollowReference(Vec2 reference) const;

private:
    Vec2 mAnchorMin{0.5f, 0.5f};
    Vec2 mAnchorMax{0.5f, 0.5f};
    Vec2 mPivot{0.5f, 0.5f};
    Vec2 mSizeDelta{100, 100};
    mutable Vec2 mLastReference;
    mutable const GameObject* mReferenceParent = nullptr;
    mutable bool mReferenceKnown = false;
};

// Creates an interface object (a GameObject with a RectTransform) under `parent`.
GameObject* CreateUIObject(std::string name, GameObject* parent, Vec2 anchoredPosition = {}, Vec2 size = {100, 100});
// The object's RectTransform, added when it has none.
RectTransform* GetOrAddRectTransform(GameObject* object);

struct RectTransformUtility {
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 screen, const Camera* camera,
                                                   Vec2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vec2 screen, const Camera* camera = nullptr);
    static Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);
};

}  // namespace Engine
