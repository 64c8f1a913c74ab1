/*
 * Keeps one value within a range and mirrors it in the anchors of the fill and the handle. Pointer
 * positions become a fraction of the slider's width, then a value, and go through SetValue like
 * changes of the range, so each of them clamps, redraws and notifies in the same way.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace Engine {

float Slider::Clamp(float v) const {
    // std::clamp needs ordered bounds, so a reversed range (min 10, max 0) is sorted here;
    // normalizedValue still runs from 0 at min to 1 at max.
    const float lo = std::min(mMin, mMax), hi = std::max(mMin, mMax);
    v = std::clamp(v, lo, hi);
    return mWholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    const float old = mValue;
    SetValueWithoutNotify(v);
    // Compares the stored result, not the argument: asking for 5 while already at a maximum of 1
    // notifies nobody.
    if (mValue != old) onValueChanged.Invoke(mValue);
}

void Slider::SetValueWithoutNotify(float v) {
    mValue = Clamp(v);
    Redraw();
}

void Slider::SetMinValue(float v) {
    mMin = v;
    SetValue(mValue);
}

void Slider::SetMaxValue(float v) {
    mMax = v;
    SetValue(mValue);
}

void Slider::SetWholeNumbers(bool on) {
    mWholeNumbers = on;
    SetValue(mValue);
}

float Slider::normalizedValue() const {
    if (mMax == mMin) return 0;
    return (mValue - mMin) / (mMax - mMin);
}

void Slider::SetNormalizedValue(float t) { SetValue(mMin + (mMax - mMin) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetFillRect(RectTransform* r) {
    mFill = r;
    Redraw();
}

void Slider::SetHandleRect(RectTransform* r) {
    mHandle = r;
    Redraw();
}

void Slider::Redraw() {
    const float t = normalizedValue();
    if (auto* fill = mFill.get()) {
        fill->SetAnchors({0, 0}, {t, 1});
        fill->SetSizeDelta({0, 0});
        fill->SetPivot({0, 0.5f});
        fill->SetAnchoredPosition({0, 0});
    }
    if (auto* handle = mHandle.get()) {
        handle->SetAnchors({t, 0}, {t, 1});
        handle->SetAnchoredPosition({0, 0});
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    if (!mInteractable || !isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    Vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(screen, local)) return;
    const Rect r = rt->rect();
    if (r.width <= 0) return;
    // A local x of -50 in a rectangle that starts at -100 and is 200 wide gives 0.25.
    SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) { SetFromPointer(e.position()); }
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position()); }

}  // namespace Engine
