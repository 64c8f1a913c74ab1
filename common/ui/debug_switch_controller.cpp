/*
 * Shows IsOpen through whichever images and text objects are set; those left unset are skipped.
 */
#include "common/ui/debug_switch_controller.h"

namespace Common::UI {

void SwitchController::UpdateSwitch() {
    if (OpenImage) OpenImage->SetEnabled(IsOpen);
    if (CloseImage) CloseImage->SetEnabled(!IsOpen);
    if (OpenText) OpenText->SetActive(IsOpen);
    if (CloseText) CloseText->SetActive(!IsOpen);
}

void SwitchController::Start() { UpdateSwitch(); }

void SwitchController::OnSwitch() {
    IsOpen = !IsOpen;
    UpdateSwitch();
    // Called last, so the callback finds the new state already shown and can call SetSwitch
    // without being called again.
    if (SwitchCallback) SwitchCallback(IsOpen);
}

void SwitchController::SetSwitch(bool open) {
    IsOpen = open;
    UpdateSwitch();
}

}  // namespace Common::UI
