#pragma once
// The merge board's controller: one view per placed element, the cell arithmetic, what a finished
// drag does (merge, move, push aside, exchange or return), the selection and the pack-up.
#include <map>
#include <optional>

#include "common/base/callback.h"
#include "common/base/singleton.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/merge/board_size.h"
#include "game/merge/chain_row.h"
#include "game/merge/discovered_elements.h"
#include "game/merge/element_config.h"
#include "game/merge/element_view.h"

// What the player just did on the board (the first-run guide follows along).
enum class BoardChange { Dropped, Merged, PackedUp };

class ElementsController : public Common::Base::MonoSceneSingleton<ElementsController> {
public:
    static constexpr const char* kElementPrefab = "Prefabs/element";
    static constexpr float kPackupSeconds = 0.2f;
    // The info bar's text while nothing is selected: what to do.
    static constexpr const char* kIdleInfoKey = "info_idle";

    float CellSize = BoardSize::kCellSize;
    int Width = BoardSize::kColumns;
    int Height = BoardSize::kRows;
    Engine::Handle<Engine::RectTransform> ElementParent;
    Engine::Handle<Engine::GameObject> Selector;
    Engine::Handle<Engine::Text> InfoText;
    Engine::Handle<Engine::GameObject> PackupButton;
    Engine::Handle<Engine::RectTransform> MakeOverButton;
    // The selected element's chain, levels made so far in colour (optional).
    Engine::Handle<ChainRow> Chain;
    // Marks the generator that makes an item an order wants (optional); a child of the board's
    // overlay, placed by board points like `Selector`.
    Engine::Handle<Engine::GameObject> Highlight;
    // The info bar's Sell button (shown for a selected element that is not packed up) with its
    // price, and the Undo button that follows a sale (optional).
    Engine::Handle<Engine::GameObject> SellButton;
    Engine::Handle<Engine::Text> SellPrice;
    Engine::Handle<Engine::GameObject> UndoButton;

    void Start() override;

    ElementView* LoadElement(const ElementDataPtr& data);
    void OnElementDragEnd(Engine::GameObject* go, Engine::Vec2 pos);
    // A generator placed `data`; `from` is the generator's cell.
    void OnElementPlaced(const ElementDataPtr& data, CellPos from);
    void SelectElement(const ElementDataPtr& ele);
    CellPos GetNearEmptyPos(CellPos pos) const;
    void PackUpSelected();
    // An item an order asks for, in the info bar: its name, level and chain, and the generator that
    // makes it, lit up on the board. The selection is cleared; the next one ends the showing.
    void ShowWanted(int id);
    // Energy a sale of this element pays: a little, more for higher levels.
    static int SalePrice(const ElementConfig& config);
    // Sells the selected element; a generator only once the player confirms.
    void SellSelected();
    // Takes the last sale back (its cell, or the nearest free one) and the energy it paid.
    void UndoSale();
    bool CanUndoSale() const { return mLastSale.has_value(); }
    // Rings and pulses the element on `cell` to draw the eye to it, until the next selection.
    void Spotlight(CellPos cell);
    // The item shown so, or 0.
    int wantedId() const { return mWantedId; }
    // The cell lit up for it, or CellPos::None().
    CellPos highlightedCell() const { return mHighlighted; }
    // Board changes made by other screens (a delivered order): the model and the views together.
    void RemoveElementAt(CellPos pos);
    bool PlaceElement(int id, CellPos pos);
    void SetChangeCallback(Callback<BoardChange> callback) { mChangeCallback = std::move(callback); }

    // Read access for the screens, the automation and tests.
    ElementView* GetView(CellPos pos) const;
    ElementView* selectedElement() const { return mSelectedElement.get(); }
    Engine::Vec2 GetElementPos(CellPos pos) const;
    CellPos GetBoardPos(Engine::Vec2 pos) const;
    bool IsOnBoard(CellPos pos) const;
    BoardSize size() const { return {Width, Height}; }

private:
    void RemoveElement(ElementView* element);
    void MoveElement(ElementView* element, CellPos pos);
    void OnPackupDone();
    void ClearSelection();
    void ShowNothingSelected();
    void EndWanted();
    void SellAt(CellPos cell);
    void EndUndo();
    void ShowSellButton(const ElementConfig* selected);

    std::map<CellPos, Engine::Handle<ElementView>> mElements;
    Engine::Handle<ElementView> mSelectedElement;
    // The view in flight to the makeover button; while it flies, pack-up and drops of it are ignored.
    Engine::Handle<ElementView> mPackingView;
    DiscoveredElements mDiscovered;
    Callback<BoardChange> mChangeCallback;
    struct Sale {
        int id;
        CellPos cell;
        int energy;
    };
    std::optional<Sale> mLastSale;
    int mWantedId = 0;
    CellPos mHighlighted = CellPos::None();
};
