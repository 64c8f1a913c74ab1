#include "app/scenes/scenes.h"

#include "engine/core/scene_manager.h"

namespace App {

void RegisterMainScene(const Settings&) {
    Engine::SceneManager::Register("MainScene", [] {});
}

}  // namespace App
