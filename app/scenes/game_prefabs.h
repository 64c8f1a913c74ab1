#pragma once
// The game's scene-object templates ("Prefabs/element", "Prefabs/wardrobe_item") and its automation hooks.
namespace App {

void RegisterElementPrefab();
void RegisterWardrobeItemPrefab();
// Cell positions and the game's state for the automation driver.
void RegisterGameAutomationHooks();

}  // namespace App
