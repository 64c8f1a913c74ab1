#pragma once
// A pressable button.
#include "engine/core/component.h"
#include "engine/ui/event.h"

namespace Engine {

class Button : public Behaviour {
public:
    bool interactable() const { return mInteractable; }
    void SetInteractable(bool on) { mInteractable = on; }
    // What a click does: the listeners run when the button is interactable and active.
    void Press() {
        if (mInteractable && isActiveAndEnabled()) onClick.Invoke();
    }

    UIEvent<> onClick;

private:
    bool mInteractable = true;
};

}  // namespace Engine
