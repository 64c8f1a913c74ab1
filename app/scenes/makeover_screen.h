#pragma once
// The makeover screen of the main scene (the character, the wardrobe with its body-part tabs) and
// the news on the button that opens it.
#include "engine/core/game_object.h"
#include "engine/ui/button.h"

class MakeoverController;

namespace App {

class OrientationLayout;

// Builds the screen hidden under `root`; closing it shows `gamePanel` again.
MakeoverController* BuildMakeoverScreen(Engine::GameObject* root, Engine::GameObject* gamePanel);
// A card of her in what she wears, under the merge screen's info bar, that opens the makeover as
// `opens` does; returned hidden (the landscape layout shows it: portrait has no room for it).
Engine::GameObject* BuildLookPreview(Engine::GameObject* gamePanel, Engine::Button* opens);
// In landscape: her on the left half, the title and the wardrobe on the right.
void FollowMakeoverScreen(OrientationLayout* layout, Engine::GameObject* panel);
// A dot on `button` while the wardrobe holds clothing not seen yet, and a sparkle when a piece arrives.
void AddWardrobeNews(Engine::GameObject* button);

}  // namespace App
