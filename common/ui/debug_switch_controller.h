#pragma once
// A two-state on/off switch: one image (and optionally one text object) per state, and a callback
// told the new state when the user flips it.
#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace Common::UI {

class SwitchController : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Image> OpenImage;
    Engine::Handle<Engine::Image> CloseImage;
    Engine::Handle<Engine::GameObject> OpenText;
    Engine::Handle<Engine::GameObject> CloseText;
    bool IsOpen = false;
    Callback<bool> SwitchCallback;

    // The switch's click: flips, shows, tells the callback.
    void OnSwitch();
    // Sets the state without telling the callback.
    void SetSwitch(bool open);
    void UpdateSwitch();

    void Start() override;
};

}  // namespace Common::UI
