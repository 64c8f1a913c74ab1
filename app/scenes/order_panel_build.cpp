/*
 * Builds the object trees for the order row and the level-up box, and stores pointers to their
 * changing parts in the OrderPanel and LevelUpPanel components placed on them. Taps on a card go
 * back to the OrderPanel with the card's index, and the panel reaches the board through the remove
 * and place callbacks set at the end of BuildOrderPanel. Positions are fixed numbers that depend
 * on one another, so widening one part means checking its neighbours.
 */
#include "app/scenes/order_panel_build.h"

#include <string>

namespace App {

using Engine::Color;
using Engine::GameObject;
using namespace GameUI;

namespace {
constexpr Color kGold{1.0f, 0.72f, 0.18f, 1};
constexpr float kCardWidth = 198, kCardGap = 4;
}  // namespace

OrderPanel* BuildOrderPanel(GameObject* parent, const Place& place, ElementsController* board) {
    GameObject* row = Node("Orders", parent, place);
    auto* panel = row->AddComponent<OrderPanel>();

    // The level: a star and its number, the stars gathered toward the next one below.
    GameObject* level = Node("Level", row, {{0, 0.5f}, {58, 0}, {108, 112}});
    AddSprite(level, "UI/panel");
    GameObject* star = Node("Star", level, {{0.5f, 1}, {-20, -38}, {46, 46}});
    AddSprite(star, "UI/particle_star")->SetColor(kGold);
    panel->LevelStar = star;
    panel->LevelText = AddText(Node("LevelText", level, {{0.5f, 1}, {20, -38}, {44, 44}}), "1", 34, kInk);
    GameObject* bar = Node("Progress", level, {{0.5f, 0}, {0, 24}, {88, 22}});
    AddImage(bar, Color{0.88f, 0.82f, 0.87f, 1}, false);
    GameObject* fill = GameObject::Create("Fill", bar);
    auto* fillRect = fill->AddComponent<Engine::RectTransform>();
    fillRect->Stretch();
    // Set after Stretch so that these anchors stand: both at x = 0, they pin the fill to the bar's
    // left edge at full height, with no width until the right anchor moves.
    fillRect->SetAnchors({0, 0}, {0, 1});
    AddImage(fill, Color{0.93f, 0.42f, 0.62f, 1}, false);
    panel->LevelFill = fillRect;
    // Added after Fill, so the count draws over the coloured part.
    panel->LevelProgressText = AddText(Fill("Count", bar), "", 18, kInk);

    for (size_t s = 0; s < 3; ++s) {
        // The card's centre: 215, 417 and 619 for the three cards. The first starts at 116, just
        // right of the level box that ends at 112, and the last ends at 718, inside a row 720
        // wide.
        const float x = 116 + float(s) * (kCardWidth + kCardGap) + kCardWidth / 2;
        GameObject* card = Node("Order" + std::to_string(s), row, {{0, 0.5f}, {x, 0}, {kCardWidth, 112}});
        AddSprite(card, "UI/panel");
        OrderPanel::Slot slot;
        slot.Root = card;
        for (size_t i = 0; i < OrderPanel::kItemsPerOrder; ++i) {
            // A step of 66 is a third of the card's 198, giving centres 33, 99 and 165; a fourth
            // icon would fall outside the card.
            const float ix = 33 + float(i) * 66;
            GameObject* icon = Node("Item" + std::to_string(i), card, {{0, 1}, {ix, -32}, {54, 54}});
            slot.Icons.push_back(AddSprite(icon, "UI/slot", true));
            Engine::Handle<OrderPanel> shown(panel);
            // The indices are captured by value because the loop variables are gone by the time of
            // a tap, and the handle is tested in case the panel is gone too.
            icon->AddComponent<Engine::Button>()->onClick.AddListener([shown, s, i] {
                if (shown) shown->ShowItem(s, i);
            });
            GameObject* tick = Node("Tick", icon, {{1, 0}, {-4, 6}, {24, 24}});
            AddSprite(tick, "UI/button_green");
            AddText(Fill("Mark", tick), "\u2714", 16, Color::White());
            slot.Ticks.push_back(tick);
        }
        // The rewards on the left of the lower line, the Deliver button on its right.
        GameObject* energy = Node("EnergyReward", card, {{0, 0}, {33, 22}, {58, 28}});
        AddSprite(Node("Icon", energy, {{0, 0.5f}, {11, 0}, {22, 22}}), "UI/energy");
        slot.EnergyText = AddText(Node("Value", energy, {{0, 0.5f}, {41, 0}, {34, 28}}), "", 20, kInk,
                                  Engine::TextAnchor::MiddleLeft);
        slot.EnergyReward = energy;
        GameObject* stars = Node("StarReward", card, {{0, 0}, {87, 22}, {46, 28}});
        AddSprite(Node("Icon", stars, {{0, 0.5f}, {11, 0}, {22, 22}}), "UI/particle_star")->SetColor(kGold);
        slot.StarsText =
            AddText(Node("Value", stars, {{0, 0.5f}, {35, 0}, {22, 28}}), "", 20, kInk, Engine::TextAnchor::MiddleLeft);
        slot.StarReward = stars;
        // What the order pays beside energy and stars; the Deliver button stands over it once ready.
        slot.ItemReward = AddSprite(Node("ItemReward", card, {{0, 0}, {128, 22}, {30, 30}}), "UI/slot");
        slot.ItemReward->SetPreserveAspect(true);
        // Covers x 110 to 192 of the card: it begins where the star reward ends and hides the item
        // reward at 113 to 143, which is added earlier and so draws beneath.
        GameObject* deliver = Node("Deliver", card, {{1, 0}, {-47, 22}, {82, 34}});
        auto* button = AddButton(deliver, "UI/button_green", "deliver", 18);
        Engine::Handle<OrderPanel> handle(panel);
        button->onClick.AddListener([handle, s] {
            if (handle) handle->Deliver(s);
        });
        deliver->SetActive(false);
        slot.DeliverButton = deliver;
        // Pushed in loop order, so the index s held by a card's buttons is also its position in
        // Slots.
        panel->Slots.push_back(std::move(slot));
    }

    // Without a board the row is still built, but BoardView and both callbacks stay as the panel's
    // own defaults.
    if (board) {
        panel->BoardView = board;
        Engine::Handle<ElementsController> controller(board);
        panel->Board.remove = [controller](CellPos pos) {
            if (controller) controller->RemoveElementAt(pos);
        };
        // Gives false once the controller is gone, whereas remove then simply does nothing.
        panel->Board.place = [controller](int id, CellPos pos) {
            return controller && controller->PlaceElement(id, pos);
        };
    }
    return panel;
}

LevelUpPanel* BuildLevelUpPanel(GameObject* canvas, ElementsController* board) {
    // Over both screens of the canvas (so it takes the canvas's shape, landscape too), below message boxes.
    GameObject* box = Fill("LevelUp", canvas);
    AddImage(Fill("Dim", box), Color{0, 0, 0, 0.55f});  // takes the taps meant for what lies below
    auto* panel = box->AddComponent<LevelUpPanel>();
    panel->BoardView = board;
    // Added after Dim, so the frame and its OK button lie above the dimming layer and can still be
    // tapped.
    GameObject* frame = Node("Panel", box, {{0.5f, 0.5f}, {0, 20}, {580, 520}});
    AddSprite(frame, "UI/message_box");
    GameObject* star = Node("Star", frame, {{0.5f, 1}, {0, 0}, {120, 120}});
    AddSprite(star, "UI/particle_star")->SetColor(kGold);
    panel->Title = AddText(Node("Title", frame, {{0.5f, 1}, {0, -108}, {520, 70}}), "", 52, kInk);
    for (size_t i = 0; i < LevelUpPanel::kRewardIcons; ++i) {
        // The 1.5 centres a row of four, at -165, -55, 55 and 165, with 14 units between icons;
        // another kRewardIcons needs another offset.
        const float x = (float(i) - 1.5f) * 110;
        GameObject* slot = Node("Reward" + std::to_string(i), frame, {{0.5f, 0.5f}, {x, 40}, {96, 96}});
        AddSprite(slot, "UI/slot");
        auto* icon = AddSprite(Node("Icon", slot, {{0.5f, 0.5f}, {0, 0}, {84, 84}}), "UI/slot");
        icon->SetPreserveAspect(true);
        panel->RewardIcons.push_back(icon);
    }
    panel->UnlockText =
        AddText(Node("Unlock", frame, {{0.5f, 0.5f}, {0, -40}, {520, 44}}), "", 30, Color{0.85f, 0.3f, 0.55f, 1});
    panel->RewardsText = AddText(Node("Rewards", frame, {{0.5f, 0.5f}, {0, -90}, {520, 56}}), "", 24, kInk);
    GameObject* ok = Node("OK", frame, {{0.5f, 0}, {0, 70}, {240, 84}});
    OnClick(AddButton(ok, "UI/button_green", "ok", 32), panel, &LevelUpPanel::Close);
    // Hiding the root also hides Dim, which would otherwise keep taking taps over the whole
    // canvas.
    box->SetActive(false);
    return panel;
}

}  // namespace App
