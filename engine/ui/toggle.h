#pragma once
// An on/off switch.
#include "engine/core/component.h"
#include "engine/ui/event.h"

namespace Engine {

class Toggle : public Behaviour {
public:
    bool isOn() const { return mIsOn; }
    // Changes the state and tells the listeners (only on a change).
    void SetIsOn(bool on) {
        if (mIsOn == on) return;
        mIsOn = on;
        onValueChanged.Invoke(on);
    }
    void SetIsOnWithoutNotify(bool on) { mIsOn = on; }

    UIEvent<bool> onValueChanged;

private:
    bool mIsOn = false;
};

}  // namespace Engine
