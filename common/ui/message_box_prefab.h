#pragma once
// The message box template "Prefabs/messagebox": a canvas above the game screens with a dimming
// mask that takes every tap beneath the box, a panel with the message, a confirm button ("OK"), a
// cancel button ("Cancel") and a close control ("X"); the labels come from the string table ("ok",
// "cancel") in the player's language. Paths inside the box:
//   MessageBox/Panel/TextMessage, MessageBox/Panel/ButtonYes(/Text), MessageBox/Panel/ButtonNo(/Text),
//   MessageBox/Panel/ButtonClose
#include "engine/core/game_object.h"

namespace Common::UI {

inline constexpr int kMessageBoxSortingOrder = 500;

// Registers the template with Engine::Prefabs (once; later calls do nothing).
void RegisterMessageBoxPrefab();
// Builds one box under `parent` (none: a scene root).
Engine::GameObject* BuildMessageBox(Engine::GameObject* parent);

}  // namespace Common::UI
