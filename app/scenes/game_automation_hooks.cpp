// What the automation driver learns from the game: where board cells are, and the game's state.
#include "app/automation/game_hooks.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/scenes/game_prefabs.h"
#include "engine/core/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/element_model.h"
#include "game/merge/elements_controller.h"
#include "game/merge/player_model.h"
#include "game/orders/order_model.h"

namespace App {

namespace {

using Json = nlohmann::ordered_json;

// Gives the centre of a board cell in reference units, or nothing while the board is missing or
// hidden, the cell lies off the board, or there is no canvas to measure against.
std::optional<Engine::Vec2> CellToCanvas(int x, int y) {
    auto* board = ElementsController::GetInstance();
    if (!board || !board->ElementParent || !board->IsOnBoard({x, y})) return std::nullopt;
    Engine::RectTransform* rect = board->ElementParent.get();
    if (!rect->gameObject()->activeInHierarchy()) return std::nullopt;
    Engine::Canvas* canvas = rect->canvas();
    if (!canvas) return std::nullopt;
    // Board points count from the board's lower-left corner, local points from its pivot.
    const Engine::Rect r = rect->rect();
    const Engine::Vec2 centre = board->GetElementPos({x, y});
    // r.x and r.y are the lower-left corner as seen from the pivot: on a board 700 wide with a
    // centred pivot r.x is -350, so a centre at 50 becomes -300.
    const Engine::Vec2 screen = rect->LocalPointToScreenPoint({centre.x + r.x, centre.y + r.y});
    // The driver reads points in units of the 720 x 1280 reference fitted to the screen, whatever
    // shape the game's canvas has taken (a landscape screen gives it another).
    const Engine::Vec2 ref = Engine::Canvas::kReferenceResolution;
    const float w = float(Engine::Screen::width()), h = float(Engine::Screen::height());
    // The smaller ratio makes the whole reference fit, and the rest is split into equal margins.
    // On a 1280x720 screen s is 0.5625 and the reference is 405 wide, leaving 437.5 on each side;
    // screen point (640, 360) then gives (360, 640), the middle of the reference.
    const float s = std::min(w / ref.x, h / ref.y);
    // A screen without width or height would otherwise divide by zero below.
    if (s <= 0) return std::nullopt;
    return Engine::Vec2{(screen.x - (w - ref.x * s) / 2) / s, (screen.y - (h - ref.y * s) / 2) / s};
}

Json Board() {
    Json cells = Json::array();
    // Entries without data or configuration are skipped, so an absent cell in the dump means there
    // is nothing identifiable on it.
    for (const auto& [cell, data] : ElementModel::GetInstance()->elements())
        if (data && data->config)
            cells.push_back(Json{{"x", data->pos.x}, {"y", data->pos.y}, {"id", data->config->id}});
    return cells;
}

Json Outfit() {
    Json outfit = Json::object();
    const auto& show = MakeOverModel::GetInstance()->data().show;
    // Walking kParts rather than the map fixes the order of the keys, which ordered_json keeps, so
    // dumps of the same outfit compare equal. Parts with nothing shown are left out.
    for (const char* part : MakeOverModel::kParts)
        if (auto it = show.find(part); it != show.end()) outfit[part] = it->second;
    return outfit;
}

Json Orders() {
    const OrderModel* model = OrderModel::GetInstance();
    Json showing = Json::array();
    // Goes by index because CanDeliver takes the slot; the position in "showing" is therefore the
    // slot number, and "ready" is worked out anew for each dump.
    for (size_t slot = 0; slot < model->orders().size(); ++slot)
        showing.push_back(Json{{"id", model->orders()[slot]->id},
                               {"items", model->orders()[slot]->items},
                               {"ready", model->CanDeliver(slot)}});
    return Json{{"level", model->level()}, {"stars", model->stars()}, {"showing", showing}};
}

}  // namespace

// Hands over functions, not values: the models are looked up when a section is called, so
// registering does not need them to exist yet, and each call reads the state of that moment.
void RegisterGameAutomationHooks() {
    using Automation::GameHooks;
    GameHooks::SetCellToCanvasPoint(CellToCanvas);
    GameHooks::SetDumpSection("board", Board);
    GameHooks::SetDumpSection("energy", [] { return Json(PlayerModel::GetInstance()->energy()); });
    GameHooks::SetDumpSection("wardrobe", [] { return Json(MakeOverModel::GetInstance()->wardrobe()); });
    GameHooks::SetDumpSection("outfit", Outfit);
    GameHooks::SetDumpSection("orders", Orders);
}

}  // namespace App
