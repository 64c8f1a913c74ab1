#pragma once
// The makeover screen of the main scene (the character, the wardrobe with its body-part tabs) and
// the news on the button that opens it.
#include "engine/core/game_object.h"

class MakeoverController;

namespace App {

class OrientationLayout;

// Builds the screen hidden under `root`; closing it shows `gamePanel` again.
MakeoverController* BuildMakeoverScreen(Engine::GameObject* root, Engine::GameObject* gamePanel);
// In landscape: her on the left half, the title and the wardrobe on the right.
void FollowMakeoverScreen(OrientationLayout* layout, Engine::GameObject* panel);
// A dot on `button` while the wardrobe holds clothing not seen yet, and a sparkle when a piece arrives.
void AddWardrobeNews(Engine::GameObject* button);

}  // namespace App
