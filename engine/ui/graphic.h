#pragma once
// Something an interface object draws: a colour, and whether the pointer hits it.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color() const { return mColor; }
    void SetColor(Color c) { mColor = c; }
    // Hit testing only sees graphics that are raycast targets.
    bool raycastTarget() const { return mRaycastTarget; }
    void SetRaycastTarget(bool on) { mRaycastTarget = on; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    void Awake() override;

private:
    Color mColor = Color::White();
    bool mRaycastTarget = true;
};

}  // namespace Engine
