#pragma once
// Clips everything below its object to the object's rectangle on the screen: what lies outside is
// neither drawn nor hit by the pointer. Masks nest; a graphic shows where all of its masks overlap.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Engine {

class RectMask : public Behaviour {
public:
    void Awake() override;

    // The nearest active mask above `go` that hides the screen point, or none when it shows there.
    static GameObject* HiddenBy(GameObject* go, Vec2 screen);
};

}  // namespace Engine
