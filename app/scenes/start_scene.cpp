#include "app/scenes/scenes.h"

#include "engine/core/scene_manager.h"

namespace App {

// The start scene holds the long-lived services; they join as their subsystems land.
void RegisterStartScene(const Settings&) {
    Engine::SceneManager::Register("StartScene", [] {});
}

}  // namespace App
