#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Pressing or dragging on it sets
// the value from the pointer; the optional fill rectangle stretches to the value and the optional
// handle sits at it.
#include "engine/core/component.h"
#include "engine/ui/event.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

class RectTransform;

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
public:
    float value() const { return mValue; }
    // Clamps (and rounds for whole numbers), redraws and tells the listeners on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float minValue() const { return mMin; }
    void SetMinValue(float v);
    float maxValue() const { return mMax; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return mWholeNumbers; }
    void SetWholeNumbers(bool on);
    // The value as 0..1 of the range.
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    bool interactable() const { return mInteractable; }
    void SetInteractable(bool on) { mInteractable = on; }

    RectTransform* fillRect() const { return mFill.get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return mHandle.get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    UIEvent<float> onValueChanged;

private:
    float Clamp(float v) const;
    void Redraw();
    void SetFromPointer(Vec2 screen);
    float mValue = 0, mMin = 0, mMax = 1;
    bool mWholeNumbers = false;
    bool mInteractable = true;
    Handle<RectTransform> mFill, mHandle;
};

}  // namespace Engine
