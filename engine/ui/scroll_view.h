#pragma once
// A window onto content larger than itself. The content (a child rectangle anchored at the view's
// upper-left corner, pivot there too) slides under the view: a finger or the mouse drags it, the
// wheel turns it, and after a flick it coasts a little and slows down. It never passes its ends.
// Only what lies inside the view shows and takes taps (the view carries a RectMask).
//
// A press that starts on a button inside the content and then moves past the drag threshold
// scrolls and does not click the button.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

class RectTransform;

class ScrollView : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Handle<RectTransform> Content;
    bool Horizontal = false;
    bool Vertical = true;
    // Share of the coasting speed left after one second.
    float DecelerationRate = 0.135f;
    // Canvas units per wheel notch.
    float ScrollSensitivity = 80;

    // How far the content is scrolled from its start (upper-left), in canvas units; positive
    // values show what lies further right and further down.
    Vec2 offset() const;
    void SetOffset(Vec2 offset);
    Vec2 maxOffset() const;
    Vec2 velocity() const { return mVelocity; }
    void StopMovement() { mVelocity = {}; }

    void Awake() override;
    void Update() override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    bool LocalPoint(Vec2 screen, Vec2& local) const;
    Vec2 Clamp(Vec2 offset) const;

    bool mDragging = false;
    Vec2 mPressLocal, mPressOffset;
    Vec2 mVelocity, mPreviousOffset;
    float mLastMoveTime = 0;
};

}  // namespace Engine
