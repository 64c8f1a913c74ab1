/*
 * Registers both scenes, start and main, with the same settings.
 */
#include "app/scenes/scenes.h"

namespace App {

void RegisterScenes(const Settings& settings) {
    RegisterStartScene(settings);
    RegisterMainScene(settings);
}

}  // namespace App
