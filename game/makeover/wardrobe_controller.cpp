/*
 * Turns the model's wardrobe into a grid of buttons and a click into a change of outfit.
 * UpdateList rebuilds the buttons from the model, the filter and the news mark, then lets ShowWorn
 * place the frames. A click notes the chosen copy and goes to MakeoverController, whose Change
 * updates the model and calls ShowWorn again without a rebuild. SetNews only prepares state, so it
 * has to be followed by UpdateList.
 */
#include "game/makeover/wardrobe_controller.h"

#include <algorithm>
#include <map>
#include <vector>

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
    // Wardrobe entries in the order gained, so a new piece sits at the end of the list.
    struct Entry {
        // Position in the whole wardrobe, not in the filtered list, so it names the same copy
        // under every tab.
        int index;
        const MakeOverConfig* item;
        bool isNew;
    };
    std::vector<Entry> entries;
    int clothing = 0;
    const std::vector<int>& wardrobe = model->wardrobe();
    for (size_t i = 0; i < wardrobe.size(); ++i) {
        const MakeOverConfig* item = model->GetConfig(wardrobe[i]);
        if (!item) continue;
        // Counted before the filter and after unknown ids are skipped, as WardrobeNews counts.
        // With mFirstNew 2 and ids known, unknown, known, known, the count runs 0, 1, 2 and only
        // the last is new.
        const bool isNew = mFirstNew >= 0 && clothing++ >= mFirstNew;
        if (!mFilter.empty() && item->type != mFilter) continue;
        entries.push_back({int(i), item, isNew});
    }

    // Columns divides below, so zero or a negative value falls back to one column.
    const int columns = Columns > 0 ? Columns : 1;
    int index = 0;
    for (const Entry& e : entries) {
        auto prefab = Common::Project::ResourceLoader::LoadResource<Engine::Prefab>(kItemPrefab, false);
        if (!prefab) {
            Common::Base::GLogger::LogError("game", std::string(kItemPrefab) + " is not registered");
            return;
        }
        Engine::GameObject* copy = Engine::Prefabs::Instantiate(*prefab);
        if (auto* button = copy->GetComponent<WardrobeItemController>()) button->Init(e.item, e.index, e.isNew);
        copy->SetParent(Container.get(), false);
        copy->transform().SetLocalScale({1, 1, 1});
        auto* rect = Engine::GetOrAddRectTransform(copy);
        rect->SetAnchors({0, 1}, {0, 1});
        // Centre of the cell, with y going down from the top edge. With 4 columns of 160 by 160,
        // index 5 is column 1, row 1, at (240, -240).
        rect->SetAnchoredPosition(
            {CellSize.x * (float(index % columns) + 0.5f), -CellSize.y * (float(index / columns) + 0.5f)});
        ++index;
    }
    // The container holds the whole grid, so its view scrolls down to the last row.
    auto* content = Engine::GetOrAddRectTransform(Container.get());
    // Rounded up so that a partly filled row counts: 9 items in 4 columns give 3 rows, and an
    // empty list gives 0.
    const int rows = (index + columns - 1) / columns;
    // Size less sizeDelta is the span set by the anchors. Taking it off makes the final height
    // exactly the grid's: 480 for the rows with a span of 400 needs a delta of 80.
    const Engine::Vec2 parentSize = content->size() - content->sizeDelta();
    content->SetSizeDelta({content->sizeDelta().x, CellSize.y * float(rows) - parentSize.y});
    if (View) {
        View->StopMovement();
        View->SetOffset(View->offset());  // the list may have become shorter than where it stood
        if (mScrollToNews) {
            // Opened with news: bring the row of the first new piece into view.
            auto firstNew = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.isNew; });
            if (firstNew != entries.end())
                View->SetOffset({0, CellSize.y * float((firstNew - entries.begin()) / columns)});
        }
    }
    mScrollToNews = false;
    ShowWorn();
}

void WardrobeController::SetNews(int first) {
    mFirstNew = first;
    // Without news the filter and the tab colours stay as they were.
    if (first < 0) return;
    // News shows every part; the next list scrolls to the first new piece.
    mScrollToNews = true;
    mFilter.clear();
    for (const Tab& tab : Tabs)
        if (tab.background) tab.background->SetColor(tab.part.empty() ? ChosenTabColor : TabColor);
}

void WardrobeController::NoteChosen(const MakeOverConfig& item, int entry) { mChosenEntry[item.type] = entry; }

void WardrobeController::SetFilter(const std::string& part) {
    for (const Tab& tab : Tabs)
        if (tab.background) tab.background->SetColor(tab.part == part ? ChosenTabColor : TabColor);
    // The tabs are coloured before this return, so they are right even when the filter is
    // unchanged; the list then keeps its scroll position.
    if (part == mFilter) return;
    mFilter = part;
    if (View) View->SetOffset({0, 0});
    UpdateList();
}

void WardrobeController::ShowWorn() {
    if (!Container) return;
    auto* model = MakeOverModel::GetInstance();
    const auto& show = model->data().show;
    const std::vector<int>& wardrobe = model->wardrobe();
    // Per part, the entry whose button carries the frame: the copy chosen, while it is what is worn.
    std::map<std::string, int> framed;
    // A noted copy counts only while its index still holds the id worn on that part. Outdated
    // notes are passed over, not removed.
    for (const auto& [part, entry] : mChosenEntry) {
        auto it = show.find(part);
        if (it != show.end() && entry >= 0 && size_t(entry) < wardrobe.size() && wardrobe[size_t(entry)] == it->second)
            framed[part] = entry;
    }
    std::vector<WardrobeItemController*> buttons;
    for (Engine::GameObject* child : Container->children()) {
        auto* button = child->GetComponent<WardrobeItemController>();
        // A button already marked for destruction must not claim its part's frame.
        if (button && button->config() && !child->destroyPending()) buttons.push_back(button);
    }
    for (WardrobeItemController* button : buttons) {
        const std::string& part = button->config()->type;
        auto it = show.find(part);
        // Fills in parts without a valid noted copy. The first match wins: with the same piece at
        // entries 1 and 6 and none noted, entry 1 is framed.
        if (it != show.end() && it->second == button->config()->id && !framed.count(part))
            framed[part] = button->entry();
    }
    for (WardrobeItemController* button : buttons) {
        auto it = framed.find(button->config()->type);
        auto shown = show.find(button->config()->type);
        button->SetWorn(it != framed.end() && shown != show.end() && shown->second == button->config()->id &&
                        it->second == button->entry());
    }
}

void WardrobeItemController::Init(const MakeOverConfig* config, int entry, bool isNew) {
    // The pointer is kept, so the catalogue item must outlive the button.
    mConfig = config;
    mEntry = entry;
    SetNew(config && isNew);
    if (!config) return;
    // Named after the item, so scripts and tools find a button by what it stands for.
    gameObject()->SetName("Item" + std::to_string(config->id));
    if (Icon)
        Icon->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Icons/" + config->icon, false));
    if (Name) Name->SetText(Common::Table::LocalizationManager::GetInstance()->GetString(NameKey(config->id)));
    // Off until ShowWorn decides, which UpdateList calls once all buttons exist.
    SetWorn(false);
}

void WardrobeItemController::SetWorn(bool worn) {
    if (WornMark) WornMark->SetActive(worn);
}

void WardrobeItemController::SetNew(bool isNew) {
    if (NewMark) NewMark->SetActive(isNew);
}

void WardrobeItemController::OnClick() {
    if (!mConfig) return;
    // Chosen, so seen.
    SetNew(false);
    auto* makeover = MakeoverController::GetInstance();
    if (!makeover) return;
    // Noted before Change, because Change runs ShowWorn, which reads the note; otherwise the frame
    // would land on another copy of the piece.
    if (makeover->Wardrobe) makeover->Wardrobe->NoteChosen(*mConfig, mEntry);
    makeover->Change(mConfig->id);
}
