#include "game/orders/order_panel.h"

#include <string>

#include "common/base/resource_loader.h"
#include "engine/ui/sprite.h"
#include "game/merge/element_model.h"

void OrderPanel::Start() {
    if (Board.remove && Board.place) OrderModel::GetInstance()->SetBoardAccess(Board);
    Refresh();
}

// Cheap enough for every frame: the panel redraws only when the board's contents change.
uint64_t OrderPanel::BoardSignature() {
    uint64_t h = 1469598103934665603ull;
    for (const auto& [pos, element] : ElementModel::GetInstance()->elements()) {
        const uint64_t v = element ? uint64_t(element->config->id) * 131 + uint64_t(pos.x * 16 + pos.y) : 0;
        h = (h ^ v) * 1099511628211ull;
    }
    return h;
}

void OrderPanel::Update() {
    if (!mShown || BoardSignature() != mShownBoard) Refresh();
}

void OrderPanel::Deliver(size_t slot) {
    if (!OrderModel::GetInstance()->Deliver(slot).delivered) return;
    Refresh();
    if (OnDelivered) OnDelivered();
}

bool OrderPanel::GuideTarget(const char*& hint, Engine::Vec3& at) const {
    if (Slots.empty() || OrderModel::GetInstance()->orders().empty()) return false;
    const Slot& first = Slots.front();
    if (first.DeliverButton && first.DeliverButton->activeInHierarchy()) {
        hint = "guide_deliver";
        at = first.DeliverButton->transform().position();
        return true;
    }
    if (first.Icons.empty() || !first.Icons.front() || !first.Icons.front()->gameObject()->activeInHierarchy())
        return false;
    hint = "guide_order";
    at = first.Icons.front()->transform().position();
    return true;
}

void OrderPanel::Refresh() {
    OrderModel* model = OrderModel::GetInstance();
    const auto& orders = model->orders();
    for (size_t s = 0; s < Slots.size(); ++s) {
        Slot& slot = Slots[s];
        const bool showing = s < orders.size();
        if (slot.Root) slot.Root->SetActive(showing);
        if (!showing) continue;
        const OrderConfig& order = *orders[s];
        const std::vector<bool> present = model->ItemsOnBoard(s);
        for (size_t i = 0; i < kItemsPerOrder; ++i) {
            const bool asked = i < order.items.size();
            if (i < slot.Icons.size() && slot.Icons[i]) {
                slot.Icons[i]->gameObject()->SetActive(asked);
                if (asked)
                    if (const ElementConfig* config = ElementModel::GetInstance()->GetElementConfig(order.items[i]))
                        slot.Icons[i]->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>(
                            "Elements/" + config->res, false));
            }
            if (i < slot.Ticks.size() && slot.Ticks[i]) slot.Ticks[i]->SetActive(asked && present[i]);
        }
        if (slot.EnergyReward) slot.EnergyReward->SetActive(order.reward.energy > 0);
        if (slot.EnergyText) slot.EnergyText->SetText("+" + std::to_string(order.reward.energy));
        if (slot.StarsText) slot.StarsText->SetText("+" + std::to_string(order.reward.stars));
        if (slot.DeliverButton) slot.DeliverButton->SetActive(model->CanDeliver(s));
    }
    if (LevelText) LevelText->SetText(std::to_string(model->level()));
    if (LevelFill) {
        const int need = model->starsForNextLevel();
        const float fraction = need > 0 ? std::min(1.0f, float(model->stars()) / float(need)) : 1.0f;
        LevelFill->SetAnchors({0, 0}, {fraction, 1});
    }
    mShownBoard = BoardSignature();
    mShown = true;
}
