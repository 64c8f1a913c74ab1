/*
 * Scrolls the content by moving its anchored position within limits taken from the two sizes. A
 * drag sets the offset relative to where the press began, while Update measures the speed of that
 * movement. Once the drag ends, the same velocity carries the content on and fades. Drag, wheel
 * and coast all go through SetOffset, so one place keeps the limits.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

namespace {
// A coast slower than this (canvas units per second) has stopped.
constexpr float kRestSpeed = 1;
// A finger that held still this long before lifting does not fling.
constexpr float kHoldBeforeRelease = 0.1f;
}  // namespace

void ScrollView::Awake() {
    GetOrAddRectTransform(gameObject());
    if (!GetComponent<RectMask>()) gameObject()->AddComponent<RectMask>();
}

Vec2 ScrollView::offset() const {
    if (!Content) return {};
    const Vec2 p = Content->anchoredPosition();
    return {-p.x, p.y};
}

Vec2 ScrollView::maxOffset() const {
    if (!Content) return {};
    const Vec2 view = GetOrAddRectTransform(const_cast<GameObject*>(gameObject()))->size();
    const Vec2 content = Content->size();
    // A disabled axis, or content smaller than the view, gets a limit of 0, which makes Clamp pin
    // it to the start. Content 1000 high in a view 300 high can scroll 700.
    return {Horizontal ? std::max(0.0f, content.x - view.x) : 0, Vertical ? std::max(0.0f, content.y - view.y) : 0};
}

Vec2 ScrollView::Clamp(Vec2 o) const {
    const Vec2 m = maxOffset();
    return {std::clamp(o.x, 0.0f, m.x), std::clamp(o.y, 0.0f, m.y)};
}

void ScrollView::SetOffset(Vec2 o) {
    if (!Content) return;
    const Vec2 c = Clamp(o);
    Content->SetAnchoredPosition({-c.x, c.y});
}

bool ScrollView::LocalPoint(Vec2 screen, Vec2& local) const {
    return GetOrAddRectTransform(const_cast<GameObject*>(gameObject()))->ScreenPointToLocalPoint(screen, local);
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    // Measured from the press position, so the travel made before the drag was recognised counts
    // too.
    if (!Content || !LocalPoint(e.pressPosition(), mPressLocal)) return;
    mDragging = true;
    mPressOffset = offset();
    mPreviousOffset = mPressOffset;
    mVelocity = {};
    mLastMoveTime = Time::unscaledTime();
}

void ScrollView::OnDrag(PointerEventData& e) {
    Vec2 local;
    if (!mDragging || !LocalPoint(e.position(), local)) return;
    const Vec2 moved = local - mPressLocal;
    SetOffset(
        {Horizontal ? mPressOffset.x - moved.x : mPressOffset.x, Vertical ? mPressOffset.y + moved.y : mPressOffset.y});
    mLastMoveTime = Time::unscaledTime();
}

void ScrollView::OnEndDrag(PointerEventData&) {
    if (!mDragging) return;
    mDragging = false;
    // With the last move at 2.00 s, a release at 2.15 s drops the velocity; one at 2.05 s leaves
    // it for Update to coast on.
    if (Time::unscaledTime() - mLastMoveTime > kHoldBeforeRelease) mVelocity = {};
}

void ScrollView::OnScroll(PointerEventData& e) {
    const Vec2 notches = e.scrollDelta();
    StopMovement();
    // The wheel turned away from the player shows what lies above.
    SetOffset(offset() + Vec2{Horizontal && !Vertical ? -notches.y : notches.x, -notches.y} * ScrollSensitivity);
}

void ScrollView::Update() {
    const float dt = Time::unscaledDeltaTime();
    if (!Content || dt <= 0) return;
    const Vec2 now = offset();
    if (mDragging) {
        // The speed of the last moments, smoothed over frames of uneven length.
        const Vec2 frameVelocity = (now - mPreviousOffset) * (1 / dt);
        // At 60 frames per second this is about 0.17; for frames of 0.1 s or longer it is 1 and
        // the new speed replaces the old.
        const float blend = std::min(1.0f, dt * 10);
        mVelocity = mVelocity + (frameVelocity - mVelocity) * blend;
    } else if (mVelocity.x != 0 || mVelocity.y != 0) {
        // The power makes the loss depend on time, not on the number of frames: at 0.135, two
        // half-second frames keep about 0.367 each, together 0.135.
        mVelocity = mVelocity * std::pow(DecelerationRate, dt);
        const Vec2 target = now + mVelocity * dt;
        const Vec2 reached = Clamp(target);
        SetOffset(reached);
        // Stopped at an end, or slow enough to be still.
        if (reached.x != target.x) mVelocity.x = 0;
        if (reached.y != target.y) mVelocity.y = 0;
        if (std::abs(mVelocity.x) < kRestSpeed && std::abs(mVelocity.y) < kRestSpeed) mVelocity = {};
    }
    mPreviousOffset = offset();
}

}  // namespace Engine
