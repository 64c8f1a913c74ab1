#pragma once
// What the pointer system tells handlers about one event.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Engine {

class Camera;

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    // The interface object selected when the event was sent.
    GameObject* selectedObject() const { return mSelected.get(); }
    void SetSelectedObject(GameObject* go) { mSelected = go; }
    // Handlers may mark an event as handled; the pointer system does not read it.
    bool used() const { return mUsed; }
    void Use() { mUsed = true; }
    void Reset() { mUsed = false; }

private:
    Handle<GameObject> mSelected;
    bool mUsed = false;
};

// One hit of a screen point: the graphic's object, top-most first in lists.
struct RaycastResult {
    Handle<GameObject> gameObject;
    Vec2 screenPosition;
    int depth = 0;  // draw position; larger is drawn later (on top)
    bool isValid() const { return bool(gameObject); }
};

// The state of one pointer (the mouse, or one finger) during a press and between presses.
class PointerEventData : public BaseEventData {
public:
    int pointerId() const { return mPointerId; }
    void SetPointerId(int id) { mPointerId = id; }
    // Current screen position, and its change since the previous report.
    Vec2 position() const { return mPosition; }
    void SetPosition(Vec2 p) { mPosition = p; }
    Vec2 delta() const { return mDelta; }
    void SetDelta(Vec2 d) { mDelta = d; }
    // Where the press began.
    // Wheel notches of this frame (scroll reports); positive y turned away from the player.
    Vec2 scrollDelta() const { return mScrollDelta; }
    void SetScrollDelta(Vec2 d) { mScrollDelta = d; }
    Vec2 pressPosition() const { return mPressPosition; }
    void SetPressPosition(Vec2 p) { mPressPosition = p; }
    // True once the press has moved past the drag threshold; cleared after the end-drag report.
    bool dragging() const { return mDragging; }
    void SetDragging(bool on) { mDragging = on; }
    // False once the press can no longer end in a click.
    bool eligibleForClick() const { return mEligibleForClick; }
    void SetEligibleForClick(bool on) { mEligibleForClick = on; }
    int clickCount() const { return mClickCount; }
    void SetClickCount(int n) { mClickCount = n; }
    float clickTime() const { return mClickTime; }
    void SetClickTime(float t) { mClickTime = t; }

    // The object under the pointer (the hit graphic's object), the pressed object, the raw
    // object under the press, the dragged object.
    GameObject* pointerEnter() const { return mEnter.get(); }
    void SetPointerEnter(GameObject* go) { mEnter = go; }
    GameObject* pointerPress() const { return mPress.get(); }
    void SetPointerPress(GameObject* go) { mPress = go; }
    GameObject* rawPointerPress() const { return mRawPress.get(); }
    void SetRawPointerPress(GameObject* go) { mRawPress = go; }
    GameObject* pointerDrag() const { return mDrag.get(); }
    void SetPointerDrag(GameObject* go) { mDrag = go; }
    const RaycastResult& pointerCurrentRaycast() const { return mCurrentRaycast; }
    void SetPointerCurrentRaycast(RaycastResult r) { mCurrentRaycast = r; }
    const RaycastResult& pointerPressRaycast() const { return mPressRaycast; }
    void SetPointerPressRaycast(RaycastResult r) { mPressRaycast = r; }

    // The camera that saw the press; none for overlay canvases (screen points are world points).
    const Camera* pressEventCamera() const { return nullptr; }
    const Camera* enterEventCamera() const { return nullptr; }

    bool IsPointerMoving() const { return mDelta.x != 0 || mDelta.y != 0; }
    bool pressed() const { return mPressed; }
    void SetPressed(bool on) { mPressed = on; }

private:
    int mPointerId = -1;
    Vec2 mPosition, mDelta, mPressPosition, mScrollDelta;
    bool mDragging = false;
    bool mEligibleForClick = false;
    bool mPressed = false;
    int mClickCount = 0;
    float mClickTime = 0;
    Handle<GameObject> mEnter, mPress, mRawPress, mDrag;
    RaycastResult mCurrentRaycast, mPressRaycast;
};

}  // namespace Engine
