/*
 * Turns a tap on a selected generator into a new element on the board. A free cell is found first,
 * then one energy is spent, then the model gets the drawn element and the callback given by the
 * board is told of it. With too little energy a message box offers more instead.
 */
#include "game/merge/spreader.h"

#include "common/table/localization_manager.h"
#include "common/ui/event_trigger_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/preferences.h"
#include "game/merge/board_rules.h"
#include "game/merge/element_model.h"
#include "game/merge/element_view.h"
#include "game/merge/game_sound.h"
#include "game/merge/player_model.h"

using Engine::GameObject;

namespace {
// A text of the string table in the player's language.
std::string Shown(const char* key) { return Common::Table::LocalizationManager::GetInstance()->GetString(key); }
}  // namespace
using Engine::PointerEventData;

void Spreader::Start() {
    // The handler keeps a handle and tests it before use, because it can be called after this
    // component is gone.
    Common::Event::EventTriggerManager::SetUpHandler(
        gameObject(), [self = Engine::Handle<Spreader>(this)](GameObject* go, PointerEventData& e) {
            if (self) self->OnClick(go, e);
        });
}

void Spreader::OnClick(GameObject*, PointerEventData& e) {
    auto* view = GetComponent<ElementView>();
    if (!view || !view->selected() || e.dragging()) return;
    if (!mPlacedCallback || !mConfig) return;

    auto* model = ElementModel::GetInstance();
    const CellPos own = view->data()->pos;
    // Room is checked before energy is spent, so a tap on a full board costs nothing.
    const CellPos free = BoardRules::NearestEmptyCell(model->elements(), mBoardSize, own);
    if (free == CellPos::None()) {
        Common::UI::MessageBoxController::ShowMessage(Shown(kNoSpaceKey), nullptr, "", "");
        return;
    }
    if (PlayerModel::GetInstance()->UseEnergy(1)) {
        Engine::PlayerPrefs::Batch action;  // the drop, what it discovers and the guide's step: one write
        if (auto data = model->AddElement(mConfig->GenerateOne(), free)) {
            mPlacedCallback(data, own);
            PlayGameSound(Common::UI::GameSounds::kDrop);
        }
        return;
    }
    Common::UI::MessageBoxController::ShowMessage(Shown(kNeedEnergyKey), Callback<bool>(this, &Spreader::OnAddEnergy),
                                                  Shown(kAddEnergyKey), "");
}

// Accepting only adds the energy; the drop that was refused is not made up for, so the player taps
// the generator again.
void Spreader::OnAddEnergy(bool yes) {
    if (yes) PlayerModel::GetInstance()->AddEnergy(kEnergyGift);
}
