/*
 * Redraws the energy text from the player model once at start and again on the USE_ENERGY
 * broadcast, and swaps the game panel for the makeover panel; a handle left unset is skipped.
 */
#include "game/merge/merge_game_controller.h"

#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "game/merge/player_model.h"

void MergeGameController::Start() {
    Common::Event::Messenger::AddListener(Common::Event::EventDefine::USE_ENERGY,
                                          Callback<>(this, &MergeGameController::OnEnergyChange));
    OnEnergyChange();
}

void MergeGameController::OnEnergyChange() {
    if (EnergyText) EnergyText->SetText(std::to_string(PlayerModel::GetInstance()->energy()));
}

void MergeGameController::OnMakeOver() {
    if (GamePanel) GamePanel->SetActive(false);
    if (MakeOverPanel) MakeOverPanel->Open();
}
