#pragma once
// A pressable button: a click on it (or Press()) runs onClick while it is interactable and active.
#include "engine/core/component.h"
#include "engine/ui/event.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

class Button : public Behaviour, public IPointerClickHandler {
public:
    bool interactable() const { return mInteractable; }
    void SetInteractable(bool on) { mInteractable = on; }
    void Press() {
        if (mInteractable && isActiveAndEnabled()) onClick.Invoke();
    }
    void OnPointerClick(PointerEventData&) override { Press(); }

    UIEvent<> onClick;

private:
    bool mInteractable = true;
};

}  // namespace Engine
