#pragma once
// An on/off switch; a click flips it while it is interactable. The optional graphic (a check mark)
// is shown while the switch is on.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/event.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

class Toggle : public Behaviour, public IPointerClickHandler {
public:
    bool isOn() const { return mIsOn; }
    // Changes the state and tells the listeners (only on a change).
    void SetIsOn(bool on) {
        if (mIsOn == on) return;
        mIsOn = on;
        ShowGraphic();
        onValueChanged.Invoke(on);
    }
    void SetIsOnWithoutNotify(bool on) {
        mIsOn = on;
        ShowGraphic();
    }
    bool interactable() const { return mInteractable; }
    void SetInteractable(bool on) { mInteractable = on; }
    GameObject* graphic() const { return mGraphic.get(); }
    void SetGraphic(GameObject* go) {
        mGraphic = go;
        ShowGraphic();
    }

    void OnPointerClick(PointerEventData&) override {
        if (mInteractable && isActiveAndEnabled()) SetIsOn(!mIsOn);
    }

    UIEvent<bool> onValueChanged;

private:
    void ShowGraphic() {
        if (mGraphic) mGraphic->SetActive(mIsOn);
    }
    bool mIsOn = false;
    bool mInteractable = true;
    Handle<GameObject> mGraphic;
};

}  // namespace Engine
