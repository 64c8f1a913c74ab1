/*
 * Registers the template for one wardrobe entry: a slot picture that works as a button, with icon,
 * name and worn frame as children. The builder fills in the item controller's references and
 * leaves picture and name blank for it to set.
 */
#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_ui_build.h"
#include "engine/core/prefabs.h"
#include "game/makeover/wardrobe_controller.h"

namespace App {

// A wardrobe button: the item's picture, its name beneath, a gold frame while it is worn.
void RegisterWardrobeItemPrefab() {
    Engine::Prefabs::Register(WardrobeController::kItemPrefab, [](Engine::GameObject* parent) {
        using namespace GameUI;
        Engine::GameObject* root = Node("WardrobeItem", parent, {{0, 1}, {80, -80}, {152, 156}});
        AddSprite(root, "UI/slot", true);
        auto* item = root->AddComponent<WardrobeItemController>();
        auto* button = root->AddComponent<Engine::Button>();
        // The listener holds a handle, so a click after the controller is gone does nothing.
        Engine::Handle<WardrobeItemController> handle(item);
        button->onClick.AddListener([handle] {
            if (handle) handle->OnClick();
        });
        Engine::GameObject* icon = Node("Icon", root, {{0.5f, 1}, {0, -62}, {96, 96}});
        item->Icon = AddImage(icon, Engine::Color::White(), false);
        item->Icon->SetPreserveAspect(true);
        Engine::GameObject* name = Node("Name", root, {{0.5f, 0}, {0, 24}, {150, 40}});
        item->Name = AddText(name, "", 19, kInk);
        // Added last so the frame draws over the icon and the name.
        Engine::GameObject* worn = Fill("Worn", root);
        AddSprite(worn, "UI/selection");
        worn->SetActive(false);
        item->WornMark = worn;
        return root;
    });
}

}  // namespace App
