#pragma once
// Registers the game's scenes and scene-object templates with the engine.
#include "app/settings.h"

namespace App {

void RegisterScenes(const Settings& settings);

// Each scene's builder lives in its own file.
void RegisterStartScene(const Settings& settings);
void RegisterMainScene(const Settings& settings);

}  // namespace App
