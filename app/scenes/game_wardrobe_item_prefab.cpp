#include "app/scenes/game_wardrobe_item_prefab.h"

#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_ui_build.h"
#include "engine/core/prefabs.h"
#include "game/makeover/wardrobe_controller.h"

namespace App {

// A wardrobe button: the item's picture, its name beneath (on two lines, or set smaller, when it
// is long), a gold frame while it is worn and a "new" tag while it is new.
void RegisterWardrobeItemPrefab() {
    Engine::Prefabs::Register(WardrobeController::kItemPrefab, [](Engine::GameObject* parent) {
        using namespace GameUI;
        using namespace WardrobeItemLayout;
        Engine::GameObject* root = Node("WardrobeItem", parent, {{0, 1}, {80, -80}, kCardSize});
        AddSprite(root, "UI/slot", true);
        auto* item = root->AddComponent<WardrobeItemController>();
        auto* button = root->AddComponent<Engine::Button>();
        Engine::Handle<WardrobeItemController> handle(item);
        button->onClick.AddListener([handle] {
            if (handle) handle->OnClick();
        });
        Engine::GameObject* icon = Node("Icon", root, {{0.5f, 1}, {0, -58}, {92, 92}});
        item->Icon = AddImage(icon, Engine::Color::White(), false);
        item->Icon->SetPreserveAspect(true);
        // Inside the slot's rim and the worn frame, with room for two lines.
        Engine::GameObject* name = Node("Name", root, {{0.5f, 0}, {0, kNameBottom + kNameSize.y / 2}, kNameSize});
        item->Name = AddText(name, "", kNameFontSize, kInk);
        Engine::GameObject* worn = Fill("Worn", root);
        AddSprite(worn, "UI/selection");
        worn->SetActive(false);
        item->WornMark = worn;
        // A sticker on the picture's upper right corner.
        Engine::GameObject* tag = Node("New", root, {{1, 1}, {-2, -2}, {64, 28}, {1, 1}});
        AddSprite(tag, "UI/button_pink");
        AddLocalizedText(Fill("Text", tag), "wardrobe_new", 17, Engine::Color::White());
        tag->SetActive(false);
        item->NewMark = tag;
        return root;
    });
}

}  // namespace App
