#include "app/scenes/order_panel_build.h"

#include <string>

namespace App {

using Engine::Color;
using Engine::GameObject;
using namespace GameUI;

namespace {
constexpr Color kTick{0.30f, 0.68f, 0.36f, 1};
constexpr Color kGold{1.0f, 0.72f, 0.18f, 1};
constexpr float kCardWidth = 200, kCardGap = 4;
}  // namespace

OrderPanel* BuildOrderPanel(GameObject* parent, const Place& place, ElementsController* board) {
    GameObject* row = Node("Orders", parent, place);
    auto* panel = row->AddComponent<OrderPanel>();

    GameObject* level = Node("Level", row, {{0, 0.5f}, {52, 0}, {96, 112}});
    AddSprite(level, "UI/panel");
    AddSprite(Node("Star", level, {{0.5f, 1}, {0, -42}, {64, 64}}), "UI/particle_star")->SetColor(kGold);
    panel->LevelText = AddText(Node("LevelText", level, {{0.5f, 1}, {0, -42}, {64, 64}}), "1", 28, kInk);
    GameObject* bar = Node("Progress", level, {{0.5f, 0}, {0, 20}, {76, 14}});
    AddImage(bar, Color{0.85f, 0.78f, 0.84f, 1}, false);
    GameObject* fill = GameObject::Create("Fill", bar);
    auto* fillRect = fill->AddComponent<Engine::RectTransform>();
    fillRect->Stretch();
    fillRect->SetAnchors({0, 0}, {0, 1});
    AddImage(fill, Color{0.93f, 0.42f, 0.62f, 1}, false);
    panel->LevelFill = fillRect;

    for (size_t s = 0; s < 3; ++s) {
        const float x = 104 + float(s) * (kCardWidth + kCardGap) + kCardWidth / 2;
        GameObject* card = Node("Order" + std::to_string(s), row, {{0, 0.5f}, {x, 0}, {kCardWidth, 112}});
        AddSprite(card, "UI/panel");
        OrderPanel::Slot slot;
        slot.Root = card;
        for (size_t i = 0; i < OrderPanel::kItemsPerOrder; ++i) {
            const float ix = 38 + float(i) * 62;
            GameObject* icon = Node("Item" + std::to_string(i), card, {{0, 1}, {ix, -36}, {58, 58}});
            slot.Icons.push_back(AddSprite(icon, "UI/slot"));
            GameObject* tick = Node("Tick", icon, {{1, 0}, {-8, 8}, {24, 24}});
            AddImage(tick, kTick, false);
            AddText(Fill("Mark", tick), "\u2713", 18, Color::White());
            slot.Ticks.push_back(tick);
        }
        GameObject* energy = Node("EnergyReward", card, {{0, 0}, {44, 24}, {72, 30}});
        AddSprite(Node("Icon", energy, {{0, 0.5f}, {14, 0}, {28, 28}}), "UI/energy");
        slot.EnergyText = AddText(Node("Value", energy, {{0, 0.5f}, {50, 0}, {44, 30}}), "", 20, kInk,
                                  Engine::TextAnchor::MiddleLeft);
        slot.EnergyReward = energy;
        GameObject* stars = Node("StarReward", card, {{0, 0}, {112, 24}, {64, 30}});
        AddSprite(Node("Icon", stars, {{0, 0.5f}, {14, 0}, {28, 28}}), "UI/particle_star")->SetColor(kGold);
        slot.StarsText =
            AddText(Node("Value", stars, {{0, 0.5f}, {46, 0}, {36, 30}}), "", 20, kInk, Engine::TextAnchor::MiddleLeft);
        GameObject* deliver = Node("Deliver", card, {{1, 0}, {-52, 24}, {96, 40}});
        auto* button = AddButton(deliver, "UI/button_green", "deliver", 20);
        Engine::Handle<OrderPanel> handle(panel);
        button->onClick.AddListener([handle, s] {
            if (handle) handle.get()->Deliver(s);
        });
        deliver->SetActive(false);
        slot.DeliverButton = deliver;
        panel->Slots.push_back(std::move(slot));
    }

    if (board) {
        Engine::Handle<ElementsController> controller(board);
        panel->Board.remove = [controller](CellPos pos) {
            if (controller) controller.get()->RemoveElementAt(pos);
        };
        panel->Board.place = [controller](int id, CellPos pos) {
            return controller && controller.get()->PlaceElement(id, pos);
        };
    }
    return panel;
}

}  // namespace App
