/*
 * Keeps the views on screen in step with the model's board and carries out what the player does to
 * it. Start builds a view for each placed element, and LoadElement wires its callbacks, through
 * which taps, finished drags and generator drops come back here. BoardRules decides what a drag
 * does; the methods here then change the model and the cell-to-view map together. Selection, the
 * wanted item and the undo offer share the info bar, so starting one usually ends the others.
 * Actions that write several times hold a preferences batch, so that no half-done board is stored.
 */
#include "game/merge/elements_controller.h"

#include <algorithm>
#include <cmath>

#include "common/base/g_logger.h"
#include "common/base/resource_loader.h"
#include "common/table/localization_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/prefabs.h"
#include "engine/core/preferences.h"
#include "engine/tween/tween.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/board_feedback.h"
#include "game/merge/board_rules.h"
#include "game/merge/dragable.h"
#include "game/merge/element_model.h"
#include "game/merge/element_util.h"
#include "game/merge/game_sound.h"
#include "game/merge/player_model.h"
#include "game/merge/shown_text.h"
#include "game/merge/spreader.h"

using Engine::GameObject;
using Engine::Vec2;

void ElementsController::Start() {
    mDiscovered.Load();
    // One save for the whole board rather than one per element loaded below.
    std::vector<int> shown;
    for (const auto& [cell, data] : ElementModel::GetInstance()->elements())
        if (data) shown.push_back(data->config->id);
    // The ids go in before the views are made, so the Add inside each LoadElement call finds
    // nothing new to save.
    mDiscovered.Add(shown);
    for (const auto& [cell, data] : ElementModel::GetInstance()->elements())
        if (data) LoadElement(data);
    ShowNothingSelected();
}

void ElementsController::ShowNothingSelected() {
    if (InfoText) InfoText->SetText(Common::Table::LocalizationManager::GetInstance()->GetString(kIdleInfoKey));
    if (Chain) Chain->Hide();
}

// Makes only the view: `data` must already be in the model. It takes over the cell's entry in
// mElements without destroying a view that was there, so callers remove that one first. On null
// the element stands in the model without a view, which is why callers test the result.
ElementView* ElementsController::LoadElement(const ElementDataPtr& data) {
    auto prefab = Common::Project::ResourceLoader::LoadResource<Engine::Prefab>(kElementPrefab, false);
    if (!prefab) {
        Common::Base::GLogger::LogError("game", std::string(kElementPrefab) + " is not registered");
        return nullptr;
    }
    GameObject* copy = Engine::Prefabs::Instantiate(*prefab);
    auto* view = copy->GetComponent<ElementView>();
    view->Init(data);
    copy->SetParent(ElementParent ? ElementParent->gameObject() : nullptr, false);
    // Placed after the parent is set, because the anchored position counts from the parent.
    Engine::GetOrAddRectTransform(copy)->SetAnchoredPosition(GetElementPos(data->pos));
    copy->transform().SetLocalScale({1, 1, 1});
    view->SetSelectCallback(Callback<ElementDataPtr>(this, &ElementsController::SelectElement));
    if (auto* drag = copy->GetComponent<Dragable>())
        drag->SetDragEndCallback(Callback<GameObject*, Vec2>(this, &ElementsController::OnElementDragEnd));
    if (const SpreaderConfig* config = ElementModel::GetInstance()->GetSpreaderConfig(data->config->id)) {
        // A generator's level means nothing to the player.
        if (view->Level) view->Level->gameObject()->SetActive(false);
        auto* spreader = copy->AddComponent<Spreader>();
        spreader->Init(config);
        spreader->SetBoard(size(), Callback<ElementDataPtr, CellPos>(this, &ElementsController::OnElementPlaced));
    }
    mElements[data->pos] = view;
    mDiscovered.Add({data->config->id});
    return view;
}

// Gives the centre of the cell: with a cell size of 100, cell (2, 3) lies at (250, 350).
Vec2 ElementsController::GetElementPos(CellPos pos) const {
    // The cell's corner uses the whole-unit cell size, the half-cell offset the exact one.
    const int cell = int(CellSize);
    return {float(pos.x * cell) + CellSize * 0.5f, float(pos.y * cell) + CellSize * 0.5f};
}

CellPos ElementsController::GetBoardPos(Vec2 pos) const {
    // Floor, not a plain cast, keeps points left of or below the board outside it: at a cell size
    // of 100, x = -30 gives column -1, where truncation would give column 0.
    return {int(std::floor(pos.x / CellSize)), int(std::floor(pos.y / CellSize))};
}

bool ElementsController::IsOnBoard(CellPos pos) const { return size().Contains(pos); }

// Null for a cell that never had a view as well as for one that was emptied.
ElementView* ElementsController::GetView(CellPos pos) const {
    auto it = mElements.find(pos);
    return it == mElements.end() ? nullptr : it->second.get();
}

void ElementsController::RemoveElement(ElementView* element) {
    // The cell is copied first because it is still needed after the view is given up. It comes
    // from the element's own `pos`, so that must match the cell the view is filed under.
    CellPos cell = element->data()->pos;
    mElements[cell] = nullptr;
    Engine::Destroy(element->gameObject());
    ElementModel::GetInstance()->RemoveElement(cell);
}

void ElementsController::MoveElement(ElementView* element, CellPos pos) {
    const ElementDataPtr& data = element->data();
    CellPos from = data->pos;
    // The old cell is emptied only if this element still holds it. In an exchange of A on (1, 1)
    // with B on (2, 1), B moves to (1, 1) first; when A then leaves (1, 1), the entry there is B's
    // and must stay. The model gets the same test below.
    if (auto it = mElements.find(from); it != mElements.end() && it->second.get() == element) it->second = nullptr;
    mElements[pos] = element;

    auto* model = ElementModel::GetInstance();
    if (auto it = model->elements().find(from); it != model->elements().end() && it->second == data)
        model->SetElement(nullptr, from);
    // Set before SetElement, which saves at once and writes the element's own `pos`. The call
    // above has already saved a board without this element, so callers hold a batch around the
    // move.
    data->pos = pos;
    model->SetElement(data, pos);
    Engine::GetOrAddRectTransform(element->gameObject())->SetAnchoredPosition(GetElementPos(pos));
}

void ElementsController::OnElementDragEnd(GameObject* go, Vec2 pos) {
    auto* dragged = go ? go->GetComponent<ElementView>() : nullptr;
    if (!dragged || !dragged->data()) return;
    // A view on its way to the wardrobe has left the board already.
    if (mPackingView.get() == dragged) return;
    Engine::PlayerPrefs::Batch action;  // the emptied cell and the placed element reach the disk together
    EndUndo();

    using Kind = BoardRules::DropOutcome::Kind;
    const CellPos from = dragged->data()->pos;
    // The drop point may lie off the board; DecideDrop takes such a cell as it is.
    auto outcome = BoardRules::DecideDrop(ElementModel::GetInstance()->elements(), size(), from, GetBoardPos(pos));
    ElementView* occupant = nullptr;
    if (outcome.kind == Kind::Merge || outcome.kind == Kind::Push || outcome.kind == Kind::Exchange) {
        occupant = GetView(outcome.cell);
        if (!occupant) outcome = {Kind::Return, from};  // the views and the model disagree: change nothing
    }
    if (outcome.kind == Kind::Merge) {
        // Runs while both views still exist, since the next two calls destroy them.
        BoardFeedback::PullTogether(*dragged, *occupant, GetElementPos(outcome.cell));
        // Both are removed before the merged element is added. One of them stands on the target
        // cell, and removing it later would wipe out the result.
        RemoveElement(dragged);
        RemoveElement(occupant);
        if (auto merged = ElementModel::GetInstance()->AddElement(outcome.mergeId, outcome.cell)) {
            if (ElementView* view = LoadElement(merged)) BoardFeedback::Pop(*view);
            SelectElement(merged);
            PlayGameSound(Common::UI::GameSounds::kMerge);
            mChangeCallback(BoardChange::Merged);
        } else {
            Common::Base::GLogger::LogError(
                "game", "merge result " + std::to_string(outcome.mergeId) + " is not in the catalogue");
        }
        return;
    }
    // Return and Move have no occupant. For Return the dragged element is placed on its own cell
    // again, which snaps the view back.
    if (occupant) MoveElement(occupant, outcome.occupantCell);
    MoveElement(dragged, outcome.cell);
    SelectElement(dragged->data());
    PlayGameSound(Common::UI::GameSounds::kTap);
}

// Adds a view for an element the model already holds. The offset runs from the landing cell back
// to `from`: with cells of 100, landing on (3, 1) from (1, 1) gives (-200, 0).
void ElementsController::OnElementPlaced(const ElementDataPtr& data, CellPos from) {
    EndUndo();
    if (ElementView* view = LoadElement(data))
        BoardFeedback::FlyIn(*view, GetElementPos(from) - GetElementPos(data->pos));
    mChangeCallback(BoardChange::Dropped);
}

CellPos ElementsController::GetNearEmptyPos(CellPos pos) const {
    return BoardRules::NearestEmptyCell(ElementModel::GetInstance()->elements(), size(), pos);
}

void ElementsController::SelectElement(const ElementDataPtr& ele) {
    if (!ele) return;
    EndWanted();
    EndUndo();
    if (Selector) {
        Selector->SetActive(true);
        Engine::GetOrAddRectTransform(Selector.get())->SetAnchoredPosition(GetElementPos(ele->pos));
    }
    // Selecting the same element again skips this and keeps its flag; only a different one loses
    // it.
    if (mSelectedElement && mSelectedElement->data() != ele) {
        mSelectedElement->SetSelected(false);
        mSelectedElement = nullptr;
    }
    // Found by cell, so the view has to be in mElements by now. That is why a merge and an undo
    // load the view before they select.
    mSelectedElement = GetView(ele->pos);
    if (mSelectedElement) {
        const ElementConfig* config = mSelectedElement->data()->config;
        if (InfoText) InfoText->SetText(ShownText::ElementInfo(*config));
        // Only -1 marks a finished piece. A generator has `next` 0, so it gets the sell button
        // instead.
        if (PackupButton) PackupButton->SetActive(config->next == -1);
        ShowSellButton(config);
        if (Chain)
            Chain->Show(ElementUtil::GetChain(ElementModel::GetInstance()->configs(), config->id), config->id,
                        mDiscovered);
    }
}

void ElementsController::PackUpSelected() {
    // One piece flies at a time; a second request during the flight is ignored.
    if (!mSelectedElement || mPackingView) return;
    Engine::PlayerPrefs::Batch action;  // off the board and into the wardrobe in one write
    EndUndo();
    ElementView* view = mSelectedElement.get();
    CellPos cell = view->data()->pos;
    // The cell is freed in the model and in the view map at once, while the view lives on for its
    // flight. The view keeps its own share of the data, so the id can still be read below.
    ElementModel::GetInstance()->RemoveElement(cell);
    mElements.erase(cell);
    mPackingView = view;
    if (auto* drag = view->GetComponent<Dragable>()) drag->SetEnabled(false);
    // Without a button the target is the view's own position, so the tween still runs and
    // OnPackupDone still cleans up.
    Engine::Vec3 target = MakeOverButton ? MakeOverButton->transform().position() : view->transform().position();
    Engine::Tween::Move(view->gameObject(), target, kPackupSeconds)
        .OnComplete(Callback<>(this, &ElementsController::OnPackupDone));
    MakeOverModel::GetInstance()->Packup(view->data()->config->id);
    PlayGameSound(Common::UI::GameSounds::kPack);
    mChangeCallback(BoardChange::PackedUp);
}

// PackUpSelected leaves the selection on the flying view, so it is let go here. Until then the
// drag and sell paths compare against mPackingView to leave that view alone.
void ElementsController::OnPackupDone() {
    if (mPackingView) Engine::Destroy(mPackingView->gameObject());
    mPackingView = nullptr;
    ClearSelection();
}

void ElementsController::ShowWanted(int id) {
    auto* model = ElementModel::GetInstance();
    const ElementConfig* config = model->GetElementConfig(id);
    if (!config) return;
    // ClearSelection drops the handle without lowering the view's flag, so that is done first.
    if (mSelectedElement) mSelectedElement->SetSelected(false);
    ClearSelection();
    // Set after ClearSelection, which resets it through EndWanted.
    mWantedId = id;
    const int maker = model->MakerOf(id);
    ElementView* makerView = nullptr;
    // Finds the first view of the maker in cell order, bottom row first. The text then depends on
    // three cases: the maker is on the board, it is known but not on the board, or nothing makes
    // the item.
    for (const auto& [cell, view] : mElements)
        if (view && view->data() && view->data()->config->id == maker) {
            makerView = view.get();
            break;
        }
    const std::string name = ShownText::ElementName(*config), level = std::to_string(config->level);
    const ElementConfig* makerConfig = maker ? model->GetElementConfig(maker) : nullptr;
    std::string text;
    if (makerView)
        text = ShownText::Get("order_item_made_by", {name, level, ShownText::ElementName(*makerConfig)});
    else if (makerConfig)
        text = ShownText::Get("order_item_later", {name, level, ShownText::ElementName(*makerConfig)});
    else
        text = ShownText::Get("order_item", {name, level});
    if (InfoText) InfoText->SetText(text);
    if (Chain) Chain->Show(ElementUtil::GetChain(model->configs(), id), id, mDiscovered);
    if (makerView) Spotlight(makerView->data()->pos);
}

void ElementsController::Spotlight(CellPos cell) {
    ElementView* view = GetView(cell);
    if (!view) return;
    mHighlighted = cell;
    if (Highlight) {
        Highlight->SetActive(true);
        Engine::GetOrAddRectTransform(Highlight.get())->SetAnchoredPosition(GetElementPos(mHighlighted));
        Highlight->transform().SetLocalScale({1, 1, 1});
        // Stops beats left from an earlier call, which would otherwise pull at the scale along
        // with the new ones.
        Engine::Tween::KillAll(Highlight.get(), false);
        // Two slow beats of the ring, with the generator's own pulse.
        for (int beat = 0; beat < 2; ++beat) {
            // The delays line the tweens up end to end: the ring grows from 0 to 0.25 s and
            // shrinks until 0.5 s, then the second beat does the same from 0.5 to 1 s.
            Engine::Tween::ScaleLocal(Highlight.get(), {1.15f, 1.15f, 1}, 0.25f).SetDelay(0.5f * float(beat));
            Engine::Tween::ScaleLocal(Highlight.get(), {1, 1, 1}, 0.25f).SetDelay(0.5f * float(beat) + 0.25f);
        }
    }
    BoardFeedback::Pulse(*view);
}

// Half the level, rounded up, and at least 1: levels 1 and 2 bring 1, level 3 brings 2, level 5
// brings 3, and level 0 is raised from 0 to 1.
int ElementsController::SalePrice(const ElementConfig& config) { return std::max(1, (config.level + 1) / 2); }

// Null stands for no selection and hides the button. UndoButton is switched off only when the sell
// button shows, so clearing the selection leaves it as it is.
void ElementsController::ShowSellButton(const ElementConfig* selected) {
    // A finished piece goes to the wardrobe: its bar offers Pack Up instead.
    const bool sellable = selected && selected->next != -1;
    if (SellButton) SellButton->SetActive(sellable);
    if (sellable && SellPrice) SellPrice->SetText("+" + std::to_string(SalePrice(*selected)));
    if (sellable && UndoButton) UndoButton->SetActive(false);
}

void ElementsController::SellSelected() {
    ElementView* view = mSelectedElement.get();
    if (!view || !view->data() || mPackingView.get() == view) return;
    const ElementConfig& config = *view->data()->config;
    const CellPos cell = view->data()->pos;
    if (!ElementModel::GetInstance()->GetSpreaderConfig(config.id)) return SellAt(cell);
    // A generator is what makes a chain at all: never sold by a slip of the finger.
    Engine::Handle<ElementsController> self(this);
    Common::UI::MessageBoxController::ShowMessage(
        ShownText::Get("sell_generator_confirm", {ShownText::ElementName(config)}),
        Callback<bool>([self, cell](bool yes) {
            if (yes && self) self->SellAt(cell);
        }),
        ShownText::Get("sell"), "");
}

void ElementsController::SellAt(CellPos cell) {
    ElementView* view = GetView(cell);
    if (!view || !view->data() || mPackingView.get() == view) return;
    Engine::PlayerPrefs::Batch action;  // off the board in one write
    const ElementConfig& config = *view->data()->config;
    // The id, cell, price and name are copied before the view and its data go, for the undo and
    // for the message.
    const Sale sale{config.id, cell, SalePrice(config)};
    const std::string name = ShownText::ElementName(config);
    // Comes before the sold message, because ClearSelection writes the idle text into the same
    // InfoText.
    if (view == mSelectedElement.get()) ClearSelection();
    RemoveElement(view);
    PlayerModel::GetInstance()->AddEnergy(sale.energy);
    mLastSale = sale;
    if (InfoText) InfoText->SetText(ShownText::Get("sold", {name, std::to_string(sale.energy)}));
    if (UndoButton) UndoButton->SetActive(true);
    PlayGameSound(Common::UI::GameSounds::kTap);
}

void ElementsController::UndoSale() {
    if (!mLastSale) return;
    // A copy, since EndUndo below resets mLastSale while the sale is still needed.
    const Sale sale = *mLastSale;
    auto* model = ElementModel::GetInstance();
    auto at = model->elements().find(sale.cell);
    // A cell can be free in two ways: no entry at all, or an entry whose element was removed. If
    // it has been taken since, the nearest empty cell is used.
    const bool free = at == model->elements().end() || !at->second;
    const CellPos cell = free ? sale.cell : GetNearEmptyPos(sale.cell);
    // Returns before EndUndo, so the sale can still be undone after the message about the full
    // board.
    if (cell == CellPos::None()) {
        Common::UI::MessageBoxController::ShowMessage(ShownText::Get("no_space"), Callback<bool>(), "", "");
        return;
    }
    Engine::PlayerPrefs::Batch action;  // back on the board in one write
    EndUndo();
    const ElementDataPtr data = model->AddElement(sale.id, cell);
    if (!data) return;
    if (ElementView* view = LoadElement(data)) BoardFeedback::Pop(*view);
    // What the sale paid goes back, as far as it is left.
    PlayerModel* player = PlayerModel::GetInstance();
    // Takes back no more than the player has: a sale for 3 with 2 energy left costs 2, and with
    // none left UseEnergy is not called.
    if (const int back = std::min(sale.energy, player->energy()); back > 0) player->UseEnergy(back);
    SelectElement(data);
}

// Only the latest sale is kept, and it stays open until a selection, a finished drag, a generator
// drop or a packing calls this.
void ElementsController::EndUndo() {
    mLastSale.reset();
    if (UndoButton) UndoButton->SetActive(false);
}

// Leaves the info text alone; its callers, SelectElement and ClearSelection, go on to replace it.
void ElementsController::EndWanted() {
    mWantedId = 0;
    mHighlighted = CellPos::None();
    if (Highlight) Highlight->SetActive(false);
}

// Resets the bar and the markers but not the old view's selected flag, which a caller lowers
// itself if the view stays on the board.
void ElementsController::ClearSelection() {
    EndWanted();
    ShowSellButton(nullptr);
    mSelectedElement = nullptr;
    ShowNothingSelected();
    if (PackupButton) PackupButton->SetActive(false);
    if (Selector) Selector->SetActive(false);
}

void ElementsController::RemoveElementAt(CellPos pos) {
    Engine::PlayerPrefs::Batch action;
    ElementView* view = GetView(pos);
    // Without a view the model's cell is still emptied, so the two agree afterwards.
    if (!view) return ElementModel::GetInstance()->RemoveElement(pos);
    if (view == mSelectedElement.get()) ClearSelection();
    RemoveElement(view);
}

bool ElementsController::PlaceElement(int id, CellPos pos) {
    Engine::PlayerPrefs::Batch action;
    const ElementDataPtr data = ElementModel::GetInstance()->AddElement(id, pos);
    // An unknown id ends here, before the view already on the cell is touched.
    if (!data) return false;
    // Destroys just the old view. RemoveElement would also empty the model's cell, which already
    // holds the new element.
    if (ElementView* old = GetView(pos)) Engine::Destroy(old->gameObject());
    LoadElement(data);
    return true;
}
