#pragma once
// The game's scene-object templates: "Prefabs/element" and "Prefabs/wardrobe_item".
namespace App {

void RegisterElementPrefab();
void RegisterWardrobeItemPrefab();

}  // namespace App
