/*
 * Show gathers the unlocks and reward items of the levels just reached from the order catalogue
 * and turns them into a title, two texts and a row of pictures. It also keeps the unlocks, the
 * first reward and the cells the delivery filled. Close reads these to choose one element on the
 * board and has the board view spotlight it.
 */
#include "game/orders/level_up_panel.h"

#include <algorithm>
#include <string>

#include "common/base/resource_loader.h"
#include "engine/ui/rect_transform.h"
#include "game/merge/element_model.h"
#include "game/merge/shown_text.h"
#include "game/orders/order_model.h"

void LevelUpPanel::Show(int first, int last, std::vector<CellPos> placed) {
    const auto* model = ElementModel::GetInstance();
    mUnlocks.clear();
    mPlaced = std::move(placed);
    std::vector<int> items;  // what the levels pay, in order
    for (const auto& level : OrderModel::GetInstance()->catalogue().levels) {
        // Both ends count: with first 3 and last 4, the unlocks and items of levels 3 and 4 are
        // gathered together.
        if (level.level < first || level.level > last) continue;
        if (level.unlock != 0) mUnlocks.push_back(level.unlock);
        items.insert(items.end(), level.items.begin(), level.items.end());
    }
    mLevel = last;
    mFirstReward = items.empty() ? 0 : items.front();
    if (Title) Title->SetText(ShownText::Get("level_up_title", {std::to_string(last)}));

    // "Soap Bubbles ×2 + Ring": each kind once, with its count.
    std::vector<std::pair<int, int>> counted;
    // Counts by linear search to keep the order of first appearance: items 5, 7, 5 become (5, 2)
    // and (7, 1).
    for (int id : items) {
        auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == id; });
        if (it == counted.end())
            counted.emplace_back(id, 1);
        else
            ++it->second;
    }
    std::string rewards;
    // An id without a config is left out. The separator depends on the text built so far, so a
    // skipped first item leaves no leading " + ".
    for (const auto& [id, count] : counted)
        if (const ElementConfig* config = model->GetElementConfig(id))
            rewards += (rewards.empty() ? "" : " + ") + ShownText::ElementName(*config) +
                       (count > 1 ? " \u00d7" + std::to_string(count) : "");
    if (RewardsText) {
        RewardsText->gameObject()->SetActive(!rewards.empty());
        RewardsText->SetText(ShownText::Get("level_up_rewards", {rewards}));
    }
    std::string unlocks;
    // An unlock that has a spreader config is announced as a generator, any other with the plain
    // unlock text.
    for (int id : mUnlocks)
        if (const ElementConfig* config = model->GetElementConfig(id))
            unlocks += (unlocks.empty() ? "" : "\n") +
                       ShownText::Get(model->GetSpreaderConfig(id) ? "level_up_generator" : "level_up_unlock",
                                      {ShownText::ElementName(*config)});
    if (UnlockText) {
        UnlockText->gameObject()->SetActive(!unlocks.empty());
        UnlockText->SetText(unlocks);
    }

    // Unlocks go in first, so when there are more pictures than icons it is the rewards at the end
    // that are dropped.
    std::vector<int> pictures = mUnlocks;
    for (const auto& [id, count] : counted) pictures.push_back(id);
    // Each picture stands in its slot (the icon's parent); the slots in use stand centred.
    const size_t shown = std::min(pictures.size(), RewardIcons.size());
    // Runs over all icons, not just the ones in use, so that slots left on by an earlier, longer
    // showing are switched off.
    for (size_t i = 0; i < RewardIcons.size(); ++i) {
        Engine::Image* icon = RewardIcons[i].get();
        Engine::GameObject* slot = icon ? icon->gameObject()->parent() : nullptr;
        if (!slot) continue;
        const ElementConfig* config = i < shown ? model->GetElementConfig(pictures[i]) : nullptr;
        slot->SetActive(config != nullptr);
        if (!config) continue;
        icon->SetSprite(
            Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Elements/" + config->res, false));
        if (auto* rect = slot->GetComponent<Engine::RectTransform>()) {
            const float step = rect->size().x + 14;
            // Offsets are symmetric around zero: three pictures in slots 100 wide give a step of
            // 114 and x positions -114, 0 and 114. The height stays as it was.
            rect->SetAnchoredPosition({(float(i) - float(shown - 1) / 2) * step, rect->anchoredPosition().y});
        }
    }
    gameObject()->SetActive(true);
}

void LevelUpPanel::Close() {
    // A repeated close ends here, so the spotlight is not set again.
    if (!isOpen()) return;
    gameObject()->SetActive(false);
    // The new generator (or else the first reward), where the delivery put it.
    const int shown = !mUnlocks.empty() ? mUnlocks.front() : mFirstReward;
    if (!BoardView || shown == 0) return;
    const auto& board = ElementModel::GetInstance()->elements();
    auto holdsUnlock = [&](CellPos cell) {
        auto it = board.find(cell);
        return it != board.end() && it->second && it->second->config->id == shown;
    };
    // The delivered cells are searched first because the board may already hold an older element
    // with the same id; the whole board is only the fallback.
    for (CellPos cell : mPlaced)
        if (holdsUnlock(cell)) return BoardView->Spotlight(cell);
    for (const auto& [cell, element] : board)
        if (holdsUnlock(cell)) return BoardView->Spotlight(cell);
}
