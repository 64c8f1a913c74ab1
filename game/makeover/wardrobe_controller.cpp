/*
 * Builds the grid of clothing buttons from the model's wardrobe and keeps their worn marks
 * current. UpdateList replaces the buttons, sizes the container to the rows and ends with
 * ShowWorn, which compares the buttons' items with the outfit. A tap goes the other way: OnClick
 * hands the id to MakeoverController, whose Change updates the model and calls ShowWorn without
 * rebuilding the list.
 */
#include "game/makeover/wardrobe_controller.h"

#include "common/base/g_logger.h"
#include "common/base/resource_loader.h"
#include "common/table/localization_manager.h"
#include "common/ui/util.h"
#include "engine/core/prefabs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/makeover_controller.h"

void WardrobeController::Start() { UpdateList(); }

void WardrobeController::UpdateList() {
    if (!Container) return;
    Common::UI::Util::RemoveAllChildren(Container.get());

    auto* model = MakeOverModel::GetInstance();
    const int columns = Columns > 0 ? Columns : 1;
    int index = 0;
    for (int id : model->wardrobe()) {
        const MakeOverConfig* item = model->GetConfig(id);
        // Skipped ids do not advance index, so the grid has no gaps under a filter.
        if (!item || (!mFilter.empty() && item->type != mFilter)) continue;
        auto prefab = Common::Project::ResourceLoader::LoadResource<Engine::Prefab>(kItemPrefab, false);
        if (!prefab) {
            Common::Base::GLogger::LogError("game", std::string(kItemPrefab) + " is not registered");
            return;
        }
        Engine::GameObject* copy = Engine::Prefabs::Instantiate(*prefab);
        if (auto* button = copy->GetComponent<WardrobeItemController>()) button->Init(item);
        copy->SetParent(Container.get(), false);
        copy->transform().SetLocalScale({1, 1, 1});
        auto* rect = Engine::GetOrAddRectTransform(copy);
        rect->SetAnchors({0, 1}, {0, 1});
        // The position is the cell's centre, with y negative going down. With 4 columns and 160 by
        // 160 cells, index 5 is column 1, row 1, at (240, -240).
        rect->SetAnchoredPosition(
            {CellSize.x * (float(index % columns) + 0.5f), -CellSize.y * (float(index / columns) + 0.5f)});
        ++index;
    }
    // The container holds the whole grid, so its view scrolls down to the last row.
    auto* content = Engine::GetOrAddRectTransform(Container.get());
    // Rounds up, so a part-filled row counts whole: 5 items in 4 columns give (5 + 3) / 4 = 2
    // rows.
    const int rows = (index + columns - 1) / columns;
    // The size less sizeDelta is the share that comes from the anchors. If that is 400 high, two
    // rows of 160 need a sizeDelta.y of -80 to make the container 320 high.
    const Engine::Vec2 parentSize = content->size() - content->sizeDelta();
    content->SetSizeDelta({content->sizeDelta().x, CellSize.y * float(rows) - parentSize.y});
    if (View) {
        View->StopMovement();
        View->SetOffset(View->offset());  // the list may have become shorter than where it stood
    }
    ShowWorn();
}

void WardrobeController::SetFilter(const std::string& part) {
    for (const Tab& tab : Tabs)
        if (tab.background) tab.background->SetColor(tab.part == part ? ChosenTabColor : TabColor);
    // The tabs are coloured before this test, so choosing the current filter again still lights
    // its tab.
    if (part == mFilter) return;
    mFilter = part;
    if (View) View->SetOffset({0, 0});
    UpdateList();
}

void WardrobeController::ShowWorn() {
    if (!Container) return;
    const auto& show = MakeOverModel::GetInstance()->data().show;
    for (Engine::GameObject* child : Container->children()) {
        auto* button = child->GetComponent<WardrobeItemController>();
        // Children already due for destruction are passed over, as are those that are not item
        // buttons.
        if (!button || !button->config() || child->destroyPending()) continue;
        auto it = show.find(button->config()->type);
        button->SetWorn(it != show.end() && it->second == button->config()->id);
    }
}

void WardrobeItemController::Init(const MakeOverConfig* config) {
    // The button keeps the bare pointer, so the config must outlive it.
    mConfig = config;
    if (!config) return;
    // Named after the item, so scripts and tools find a button by what it stands for.
    gameObject()->SetName("Item" + std::to_string(config->id));
    if (Icon)
        Icon->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Icons/" + config->icon, false));
    if (Name) Name->SetText(Common::Table::LocalizationManager::GetInstance()->GetString(NameKey(config->id)));
    SetWorn(false);
}

void WardrobeItemController::SetWorn(bool worn) {
    if (WornMark) WornMark->SetActive(worn);
}

void WardrobeItemController::OnClick() {
    if (!mConfig) return;
    if (auto* makeover = MakeoverController::GetInstance()) makeover->Change(mConfig->id);
}
