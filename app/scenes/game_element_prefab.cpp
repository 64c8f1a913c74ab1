#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_ui_build.h"
#include "engine/core/prefabs.h"
#include "game/merge/board_size.h"
#include "game/merge/dragable.h"
#include "game/merge/element_view.h"
#include "game/merge/elements_controller.h"

namespace App {

namespace {
// Slightly inside the cell so neighbours stay apart.
constexpr float kElementSide = BoardSize::kCellSize - 8;
constexpr Engine::Vec2 kElementSize{kElementSide, kElementSide};
}  // namespace

void RegisterElementPrefab() {
    Engine::Prefabs::Register(ElementsController::kElementPrefab, [](Engine::GameObject* parent) {
        using namespace GameUI;
        // Anchored at the board's lower-left corner: anchored positions are board points.
        Engine::GameObject* root =
            Node("Element", parent, {{0, 0}, {BoardSize::kCellSize / 2, BoardSize::kCellSize / 2}, kElementSize});
        AddImage(root, Engine::Color::Clear(), true);  // takes the taps; the cell shows through
        auto* view = root->AddComponent<ElementView>();
        root->AddComponent<Dragable>();

        Engine::GameObject* picture = Fill("Picture", root);
        view->Picture = picture;
        Engine::GameObject* sprite = Fill("Sprite", picture);
        view->ElementSprite = AddImage(sprite, Engine::Color::White(), false);
        Engine::GameObject* level = Node("Level", picture, {{1, 0}, {-4, 4}, {36, 30}, {1, 0}});
        view->Level = AddText(level, "", 22, {0.25f, 0.2f, 0.35f, 1}, Engine::TextAnchor::LowerRight);
        return root;
    });
}

}  // namespace App
