#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_ui_build.h"
#include "engine/core/prefabs.h"
#include "game/makeover/wardrobe_controller.h"

namespace App {

void RegisterWardrobeItemPrefab() {
    Engine::Prefabs::Register(WardrobeController::kItemPrefab, [](Engine::GameObject* parent) {
        using namespace GameUI;
        Engine::GameObject* root = Node("WardrobeItem", parent, {{0, 1}, {80, -80}, {144, 144}});
        AddImage(root, {0.98f, 0.93f, 0.96f, 1}, true);
        auto* item = root->AddComponent<WardrobeItemController>();
        auto* button = root->AddComponent<Engine::Button>();
        Engine::Handle<WardrobeItemController> handle(item);
        button->onClick.AddListener([handle] {
            if (handle) handle->OnClick();
        });
        Engine::GameObject* icon = Node("Icon", root, {{0.5f, 0.5f}, {0, 0}, {128, 128}});
        item->Icon = AddImage(icon, Engine::Color::White(), false);
        return root;
    });
}

}  // namespace App
