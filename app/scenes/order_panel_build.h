#pragma once
// The order row of the merge screen: the level with its star progress, then up to three order cards;
// and the box that marks a level reached.
#include "app/scenes/game_ui_build.h"
#include "game/merge/elements_controller.h"
#include "game/orders/order_panel.h"

namespace App {

// Builds the row into `place` of `parent` (720 x 120 canvas units fit it); deliveries go through `board`.
OrderPanel* BuildOrderPanel(Engine::GameObject* parent, const GameUI::Place& place, ElementsController* board);
// The level-up box, the last child of `canvas` so it stands over both screens, hidden until a level
// is reached; closing it spotlights the unlocked generator on `board`.
LevelUpPanel* BuildLevelUpPanel(Engine::GameObject* canvas, ElementsController* board);

}  // namespace App
