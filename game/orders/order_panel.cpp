/*
 * Draws the model's orders as cards with the level badge, and plays the flights of a delivery.
 * Update compares a hash of the board with the one last drawn and redraws on a difference. Deliver
 * notes the card's pictures and the badge's figures, lets the model settle everything at once,
 * redraws, and only then animates, so the flights show a change already made. While a star is in
 * flight the badge is held at its old figures; the landing releases it and opens the level-up box.
 * Callbacks that run later hold handles, because their objects may be gone by then.
 */
#include "game/orders/order_panel.h"

#include <algorithm>
#include <string>

#include "common/base/resource_loader.h"
#include "engine/core/preferences.h"
#include "engine/tween/tween.h"
#include "game/merge/board_feedback.h"
#include "game/merge/element_model.h"

using Engine::GameObject;
using Engine::Handle;
using Engine::Tween;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr Vec3 kOne{1, 1, 1};

// `world` as a point of `rect` measured from its lower-left corner.
Vec2 PointIn(const Engine::RectTransform& rect, Vec3 world) {
    // The local point is measured from the pivot, and r.x, r.y is the lower-left corner seen from
    // there, so subtracting it moves the origin. In a rect 100 wide with its pivot in the middle,
    // r.x is -50 and a local x of 10 becomes 60. World positions are used as screen points here.
    Vec2 local;
    rect.ScreenPointToLocalPoint(world.xy(), local);
    const Engine::Rect r = rect.rect();
    return {local.x - r.x, local.y - r.y};
}

Vec3 CenterOf(const Engine::RectTransform& rect) {
    // The reverse of PointIn's assumption: a screen point is used as a world position at depth 0.
    const Vec2 c = rect.screenRect().center();
    return {c.x, c.y, 0};
}

// A picture that takes no taps, `size` canvas units, standing at `at`.
GameObject* Picture(GameObject* layer, const char* name, std::shared_ptr<Engine::Sprite> sprite, Vec2 size, Vec3 at,
                    Engine::Color color = Engine::Color::White()) {
    GameObject* go = Engine::CreateUIObject(name, layer, {}, size);
    auto* image = go->AddComponent<Engine::Image>();
    image->SetRaycastTarget(false);
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
    image->SetColor(color);
    go->transform().SetPosition(at);
    return go;
}

// Up and back, once, after `delay`.
void PopOnce(GameObject* go, float delay, float peak) {
    if (!go) return;
    // The second tween starts as the first ends, 0.12 s after `delay`, and the whole takes 0.32 s.
    // It ends at scale one whatever the scale was before, which is how an icon hidden at zero
    // comes into view.
    Tween::ScaleLocal(go, {peak, peak, 1}, 0.12f).SetEase(Engine::Ease::OutQuad).SetDelay(delay);
    Tween::ScaleLocal(go, kOne, 0.2f).SetEase(Engine::Ease::OutBack).SetDelay(delay + 0.12f);
}

// Flies `go` to `to` and removes it there, then calls `arrived`.
void FlyAway(GameObject* go, Vec3 to, float seconds, float delay, std::function<void()> arrived = {}) {
    // A handle, because the object may be destroyed by something else before the flight ends;
    // `arrived` is called either way, after the removal.
    Handle<GameObject> self(go);
    Tween::Move(go, to, seconds)
        .SetEase(Engine::Ease::InOutQuad)
        .SetDelay(delay)
        .OnComplete([self, arrived = std::move(arrived)] {
            if (self) Engine::Destroy(self.get());
            if (arrived) arrived();
        });
}

}  // namespace

void OrderPanel::Start() {
    // Only a complete pair is handed over; otherwise the model keeps its own calls. It comes
    // before Refresh because the model may place pending rewards here, and the ticks should count
    // them.
    if (Board.remove && Board.place) OrderModel::GetInstance()->SetBoardAccess(Board);
    Refresh();
}

// Cheap enough for every frame: the panel redraws only when the board's contents change.
uint64_t OrderPanel::BoardSignature() {
    uint64_t h = 1469598103934665603ull;
    for (const auto& [pos, element] : ElementModel::GetInstance()->elements()) {
        // Mixes id and cell into one number: element 7 at (2, 3) gives 7 * 131 + 2 * 16 + 3 = 952.
        // A cell without an element adds 0, yet the multiplication still moves the hash on, so the
        // sequence of cells counts as well.
        const uint64_t v = element ? uint64_t(element->config->id) * 131 + uint64_t(pos.x * 16 + pos.y) : 0;
        h = (h ^ v) * 1099511628211ull;
    }
    return h;
}

void OrderPanel::Update() {
    // Only the board is watched. A change to the orders or stars alone has to call Refresh itself,
    // as Deliver does.
    if (!mShown || BoardSignature() != mShownBoard) Refresh();
}

void OrderPanel::Deliver(size_t slot) {
    // What the card shows now, before it turns to the next order.
    Pictures before;
    // A hidden or missing icon leaves a null in the list, so that before[i] still belongs to
    // Icons[i].
    if (slot < Slots.size())
        for (const auto& icon : Slots[slot].Icons)
            before.push_back(icon && icon->gameObject()->activeSelf() ? icon->sprite() : nullptr);
    OrderModel* model = OrderModel::GetInstance();
    // Read before the model delivers, for the badge has to go back to these figures while the star
    // flies.
    const int level = model->level(), stars = model->stars(), need = model->starsForNextLevel();
    Engine::PlayerPrefs::Batch action;  // the delivery and what it moves on (the guide's step): one write
    const OrderModel::Delivery delivery = model->Deliver(slot);
    if (!delivery.delivered) return;
    Refresh();
    if (delivery.levelsGained > 0) {
        // Deliveries made before the box opens are joined into one: going from level 3 to 4 and
        // then to 5 shows 4 to 5, with the cells of both. Zero means that no box is waiting.
        if (mLevelUpFrom == 0) mLevelUpFrom = level + 1;
        mLevelUpTo = model->level();
        mLevelUpPlaced.insert(mLevelUpPlaced.end(), delivery.placedOn.begin(), delivery.placedOn.end());
    }
    // The badge shows the stars it had until the order's star lands on it.
    const bool shown = slot < Slots.size() && Slots[slot].Root;
    // Refresh has just drawn the new figures, so the old ones are put back. The hold stops redraws
    // from replacing them until the star lands.
    if (shown && ShowDelivery(slot, before, delivery)) {
        mLevelHeld = true;
        ShowLevel(level, stars, need);
    }
    if (!shown) ShowLevelUp();  // nothing flies: the box comes at once
    if (OnDelivered) OnDelivered();
}

void OrderPanel::ShowLevelUp() {
    // Clears what it has shown, so a second call does nothing until another level is reached. The
    // explicit clear leaves the list empty even if its contents were not moved out.
    if (mLevelUpFrom == 0) return;
    if (LevelUp) LevelUp->Show(mLevelUpFrom, mLevelUpTo, std::move(mLevelUpPlaced));
    mLevelUpFrom = mLevelUpTo = 0;
    mLevelUpPlaced.clear();
}

void OrderPanel::ShowItem(size_t slot, size_t item) {
    const auto& orders = OrderModel::GetInstance()->orders();
    // The card may have more icons than its order has items, or outlast its order, so both indexes
    // are checked against the model.
    if (slot >= orders.size() || item >= orders[slot]->items.size() || !BoardView) return;
    BoardView->ShowWanted(orders[slot]->items[item]);
}

// The items fly from their cells into a copy of the delivered card, which pops in a burst of
// sparkles while the rewards fly to their counters; then the copy goes and the next order slides in.
bool OrderPanel::ShowDelivery(size_t slot, const Pictures& before, const OrderModel::Delivery& delivery) {
    Slot& s = Slots[slot];
    GameObject* card = s.Root.get();
    auto* cardRect = card ? card->GetComponent<Engine::RectTransform>() : nullptr;
    if (!cardRect) return false;
    Tween::KillAll(card, true);  // a card still sliding in stands in its place first
    GameObject* layer = gameObject();
    // Read after the running tweens are finished, or a card caught midway would take that spot as
    // its home.
    const Vec3 home = card->transform().position();
    // World units per canvas unit: at a scale of 2, the 40 units the next card slides down are 80
    // in the world.
    const float unit = card->transform().lossyScale().y;

    GameObject* copy = Engine::CreateUIObject("DeliveredCard", layer, {}, cardRect->size());
    if (auto* image = card->GetComponent<Engine::Image>()) {
        auto* back = copy->AddComponent<Engine::Image>();
        back->SetSprite(image->sprite());
        back->SetRaycastTarget(false);
    }
    copy->transform().SetPosition(home);
    ElementsController* board = BoardView.get();
    auto* boardRect = board && board->ElementParent ? board->ElementParent.get() : nullptr;
    Handle<GameObject> layerHandle(layer);
    const Vec2 burstAt = PointIn(*layer->GetComponent<Engine::RectTransform>(), home);
    // Runs after this method has returned, so it captures a handle and a point, not references to
    // locals.
    auto sparkle = [layerHandle, burstAt] {
        if (layerHandle) BoardFeedback::Burst(layerHandle.get(), burstAt);
    };
    struct Flight {
        GameObject* item;
        Vec3 to;
        float delay;
    };
    std::vector<Flight> flights;
    for (size_t i = 0; i < s.Icons.size() && i < before.size(); ++i) {
        if (!s.Icons[i] || !before[i]) continue;
        auto* iconRect = s.Icons[i]->GetComponent<Engine::RectTransform>();
        const Vec3 at = s.Icons[i]->transform().position();
        GameObject* icon = Picture(copy, "Item", before[i], iconRect->size(), at);
        // Without a board or a cell to start from, the picture simply stands on the copy and
        // nothing flies for it. The model lists the cells in the order of the items, so index i
        // means the same item in both.
        if (!boardRect || i >= delivery.removedFrom.size()) continue;
        // The picture leaves its cell at the cell's size and shrinks into the card.
        const Vec2 cell = board->GetElementPos(delivery.removedFrom[i]);
        // Element positions count from the lower-left corner; adding the rect's corner turns them
        // back to the pivot, the opposite of PointIn.
        const Engine::Rect r = boardRect->rect();
        const Vec2 from = boardRect->LocalPointToScreenPoint({cell.x + r.x, cell.y + r.y});
        GameObject* item = Picture(layer, "DeliveredItem", before[i], iconRect->size(), {from.x, from.y, 0});
        // A cell of 120 and an icon of 60 start the picture at scale 2. The lower bound of 1
        // avoids dividing by zero when the icon has no height.
        const float grown = board->CellSize / std::max(1.0f, iconRect->size().y);
        item->transform().SetLocalScale({grown, grown, 1});
        const float delay = float(flights.size()) * kItemStagger;
        Tween::ScaleLocal(item, kOne, kItemFlySeconds).SetEase(Engine::Ease::InQuad).SetDelay(delay);
        // Hidden at zero scale until its flying twin lands, then popped into view.
        icon->transform().SetLocalScale({0, 0, 1});
        PopOnce(icon, delay + kItemFlySeconds, 1.2f);
        flights.push_back({item, at, delay});
    }
    // The card pops with its sparkles as the last item lands.
    const float arrival = flights.empty() ? 0 : flights.back().delay + kItemFlySeconds;
    // Started after the loop above, because only then is it known which flight is the last and
    // carries the sparkles.
    for (size_t i = 0; i < flights.size(); ++i)
        FlyAway(flights[i].item, flights[i].to, kItemFlySeconds, flights[i].delay,
                i + 1 == flights.size() ? std::function<void()>(sparkle) : nullptr);
    if (flights.empty()) sparkle();
    PopOnce(copy, arrival, 1.12f);

    // The card shows the next order's rewards by now, but their pictures and places are the same.
    auto fly = [&](GameObject* from, Handle<Engine::RectTransform> to, std::function<void()> arrived) {
        // Returns false without starting anything when the source, the target or the picture is
        // missing; `arrived` is then not called, so the caller must not wait for it.
        auto* image = from && to ? from->GetComponentInChildren<Engine::Image>(true) : nullptr;
        if (!image || !image->sprite()) return false;
        const Vec3 start = CenterOf(*image->GetComponent<Engine::RectTransform>());
        GameObject* icon = Picture(layer, "DeliveredReward", image->sprite(), {40, 40}, start, image->color());
        Tween::ScaleLocal(icon, {1.5f, 1.5f, 1}, kRewardFlySeconds).SetDelay(arrival);
        FlyAway(icon, CenterOf(*to), kRewardFlySeconds, arrival, std::move(arrived));
        return true;
    };
    if (delivery.reward.energy > 0) {
        Handle<Engine::RectTransform> counter = EnergyCounter;
        fly(s.EnergyReward.get(), counter, [counter] {
            if (counter) PopOnce(counter->gameObject(), 0, 1.2f);
        });
    }
    // A level reached: the badge's star and number pop with sparkles of their own.
    Handle<Engine::RectTransform> badge = LevelStar ? LevelStar->GetComponent<Engine::RectTransform>() : nullptr;
    Handle<GameObject> star = LevelStar;
    Handle<GameObject> number = LevelText ? LevelText->gameObject() : nullptr;
    const bool levelUp = delivery.levelsGained > 0;
    Handle<OrderPanel> self(this);
    // Releases the hold before Refresh, which would otherwise leave the badge at its old figures,
    // and opens the box after it. A flying star calls this on landing; without one, a gained level
    // calls it when the copy has gone.
    auto celebrate = [self, star, number, layerHandle, levelUp] {
        if (self) {
            self->mLevelHeld = false;
            self->Refresh();
            if (levelUp) self->ShowLevelUp();
        }
        if (star) PopOnce(star.get(), 0, levelUp ? 1.5f : 1.2f);
        if (!levelUp) return;
        if (number) PopOnce(number.get(), 0, 1.8f);
        if (star && layerHandle)
            BoardFeedback::Burst(layerHandle.get(), PointIn(*layerHandle->GetComponent<Engine::RectTransform>(),
                                                            star->transform().position()));
    };
    const bool starsFly = delivery.reward.stars > 0 && fly(s.StarReward.get(), badge, celebrate);

    // The copy goes, and the next order slides down into the card's place.
    const float swap = arrival + 0.3f;
    Handle<GameObject> copyHandle(copy);
    Tween::ScaleLocal(copy, {0, 0, 1}, kCardSwapSeconds)
        .SetEase(Engine::Ease::InQuad)
        .SetDelay(swap)
        .OnComplete([copyHandle, celebrate, starsFly, levelUp] {
            if (copyHandle) Engine::Destroy(copyHandle.get());
            if (levelUp && !starsFly) celebrate();
        });
    // The card already shows the next order, so it is kept at zero scale above its place until the
    // copy has shrunk away, one kCardSwapSeconds after `swap`.
    card->transform().SetLocalScale({0, 0, 1});
    card->transform().SetPosition(home + Vec3{0, 40 * unit, 0});
    Tween::ScaleLocal(card, kOne, kCardSwapSeconds).SetEase(Engine::Ease::OutBack).SetDelay(swap + kCardSwapSeconds);
    Tween::Move(card, home, kCardSwapSeconds).SetEase(Engine::Ease::OutQuad).SetDelay(swap + kCardSwapSeconds);

    // Rewards and unlocks on the board come out of the card.
    if (board && boardRect)
        for (CellPos cell : delivery.placedOn)
            if (ElementView* view = board->GetView(cell))
                BoardFeedback::FlyIn(*view, PointIn(*boardRect, home) - board->GetElementPos(cell));
    // True tells Deliver that a star is on its way and will release the badge.
    return starsFly;
}

// Points at the first card only: at its deliver button when that is visible, otherwise at its
// first item. When it returns false, `hint` and `at` are left untouched.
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

void OrderPanel::ShowLevel(int level, int stars, int need) {
    if (LevelText) LevelText->SetText(std::to_string(level));
    if (LevelFill) {
        // With 3 of 8 stars the bar's right edge stands at 0.375 of its parent. A need of 0 means
        // the last level: a full bar and no numbers.
        const float fraction = need > 0 ? std::min(1.0f, float(stars) / float(need)) : 1.0f;
        LevelFill->SetAnchors({0, 0}, {fraction, 1});
    }
    if (LevelProgressText)
        LevelProgressText->SetText(need > 0 ? std::to_string(stars) + "/" + std::to_string(need) : "");
}

void OrderPanel::Refresh() {
    OrderModel* model = OrderModel::GetInstance();
    const auto& orders = model->orders();
    for (size_t s = 0; s < Slots.size(); ++s) {
        Slot& slot = Slots[s];
        // There may be more cards than orders, as two show before level 3; the spare ones are
        // hidden.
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
            // `present` has one entry for each item asked for, so `asked` must be tested first to
            // stay within it.
            if (i < slot.Ticks.size() && slot.Ticks[i]) slot.Ticks[i]->SetActive(asked && present[i]);
        }
        if (slot.EnergyReward) slot.EnergyReward->SetActive(order.reward.energy > 0);
        if (slot.EnergyText) slot.EnergyText->SetText("+" + std::to_string(order.reward.energy));
        if (slot.StarsText) slot.StarsText->SetText("+" + std::to_string(order.reward.stars));
        if (slot.ItemReward) {
            const ElementConfig* item = ElementModel::GetInstance()->GetElementConfig(order.reward.item);
            slot.ItemReward->gameObject()->SetActive(item != nullptr);
            if (item)
                slot.ItemReward->SetSprite(
                    Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Elements/" + item->res, false));
        }
        // Rests on the same claims as the ticks, so the button appears exactly when each item of
        // this card is ticked.
        if (slot.DeliverButton) slot.DeliverButton->SetActive(model->CanDeliver(s));
    }
    if (!mLevelHeld) ShowLevel(model->level(), model->stars(), model->starsForNextLevel());
    // Remembers the board just drawn, so Update stays quiet until it changes again.
    mShownBoard = BoardSignature();
    mShown = true;
}
