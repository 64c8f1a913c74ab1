/*
 * Builds a small merge scene in code and plays it through simulated pointer events, so board tests
 * go through the same input path as a player. SetUp sizes the screen and registers the element
 * prefab, which has to exist before the board creates its views. BuildBoard then makes the scene
 * around the controller, and Start also runs two frames. Tap and Drag turn cells into screen
 * points and run frames between events, while Shown compares the views with the model. Saved data
 * must be written before the board is built, because the model loads on first use.
 */
#pragma once
// A board scene for controller tests: the real controller and views on a 720 x 1280 screen (canvas
// scale 1), the board's lower-left corner at screen point (10, 110), driven by synthetic pointer input.
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/merge/chain_row.h"
#include "game/merge/dragable.h"
#include "game/merge/element_view.h"
#include "game/merge/elements_controller.h"
#include "tests/game/merge/merge_fixture.h"

namespace BoardFixture {

constexpr Engine::Vec2 kBoardCorner{10, 110};
// The info bar while nothing is selected, from the string table.
constexpr const char* kNothingSelected =
    "Tap a generator twice to make items. Drag two equal items together to merge them.";

class Test : public MergeFixture::Test {
protected:
    void SetUp() override {
        MergeFixture::Test::SetUp();
        Engine::Screen::SetSize(720, 1280);
        // The picture is a child of the root, so an animation can move or scale it while the root
        // stays on its cell. Anchoring the root at (0, 0) measures its position from the board's
        // lower-left corner.
        Engine::Prefabs::Register(ElementsController::kElementPrefab, [](Engine::GameObject* parent) {
            Engine::GameObject* root = Engine::CreateUIObject("Element", parent, {}, {92, 92});
            root->GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0, 0});
            root->AddComponent<Engine::Image>();
            auto* view = root->AddComponent<ElementView>();
            root->AddComponent<Dragable>();
            Engine::GameObject* picture = Engine::CreateUIObject("Picture", root, {}, {92, 92});
            view->Picture = picture;
            view->ElementSprite = Engine::CreateUIObject("Sprite", picture)->AddComponent<Engine::Image>();
            // The sprite and the level text take no raycasts, which leaves the Image on the root
            // as the element's pointer target.
            view->ElementSprite->SetRaycastTarget(false);
            view->Level = Engine::CreateUIObject("Level", picture)->AddComponent<Engine::Text>();
            view->Level->SetRaycastTarget(false);
            return root;
        });
    }

    // Builds the board over what the model holds (loading it on first use) and lets it start.
    ElementsController* BuildBoard() {
        // The scope lasts until the function returns, so every reference below is assigned before
        // it closes.
        Engine::BuildScope scope;
        auto* canvas = Engine::CreateCanvas("Canvas");
        Engine::GameObject* board = Engine::CreateUIObject("Board", canvas->gameObject(), {}, {700, 900});
        auto* rect = board->GetComponent<Engine::RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        // With the pivot at (0, 0) the anchored position is the board's corner itself, which
        // Screen() relies on.
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition(kBoardCorner);
        board->AddComponent<Engine::Image>();
        mBoard = board->AddComponent<ElementsController>();
        mBoard->ElementParent = rect;
        mSelector = Engine::CreateUIObject("Selector", board, {}, {100, 100});
        mSelector->GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0, 0});
        mSelector->SetActive(false);
        mBoard->Selector = mSelector;
        mInfo = Engine::CreateUIObject("Info", canvas->gameObject())->AddComponent<Engine::Text>();
        mBoard->InfoText = mInfo;
        mPackup = Engine::CreateUIObject("Packup", canvas->gameObject());
        mPackup->SetActive(false);
        mBoard->PackupButton = mPackup;
        Engine::GameObject* button = Engine::CreateUIObject("MakeOver", canvas->gameObject(), {}, {80, 80});
        auto* brect = button->GetComponent<Engine::RectTransform>();
        brect->SetAnchors({0, 0}, {0, 0});
        brect->SetAnchoredPosition({600, 1200});
        mBoard->MakeOverButton = brect;
        mChain = Engine::CreateUIObject("Chain", canvas->gameObject())->AddComponent<ChainRow>();
        mBoard->Chain = mChain;
        return mBoard;
    }
    // Use this for the board alone. A test that adds more objects to the scene calls BuildBoard
    // and runs the frames itself once they are wired.
    ElementsController* Start() {
        BuildBoard();
        RunFrames(2);
        return mBoard;
    }

    // Centre of a cell in screen points: cells are 100 wide and the corner is at (10, 110), so {4,
    // 4} gives (460, 560).
    static Engine::Vec2 Screen(CellPos c) {
        return {kBoardCorner.x + 100.f * c.x + 50, kBoardCorner.y + 100.f * c.y + 50};
    }

    // Press and release each get a frame of their own, so a tap takes two frames, which counts in
    // tests that measure time.
    void Tap(Engine::Vec2 at) {
        Engine::Input::SimulatePointerDown(at);
        RunFrames(1);
        Engine::Input::SimulatePointerUp(at);
        RunFrames(1);
    }
    void Tap(CellPos c) { Tap(Screen(c)); }
    // Press, move in steps past the drag threshold, release at `to`.
    void Drag(Engine::Vec2 from, Engine::Vec2 to) {
        Engine::Input::SimulatePointerDown(from);
        RunFrames(1);
        // Four equal steps, the last exactly on `to`. From cell {1, 0} to {3, 3} the pointer goes
        // from (160, 160) to (360, 460), moving by (50, 75) a frame.
        for (int i = 1; i <= 4; ++i) {
            Engine::Input::SimulatePointerMove(from + (to - from) * (float(i) / 4));
            RunFrames(1);
        }
        Engine::Input::SimulatePointerUp(to);
        RunFrames(1);
    }
    void Drag(CellPos from, CellPos to) { Drag(Screen(from), Screen(to)); }

    // What the player sees on a cell: the element id, or 0 for none; -1 when the view and the model disagree.
    int Shown(CellPos c) const {
        auto* model = ElementModel::GetInstance();
        auto it = model->elements().find(c);
        // A cell emptied earlier can keep its key with a null element, so finding the key is not
        // enough.
        int modelId = (it != model->elements().end() && it->second) ? it->second->config->id : 0;
        ElementView* view = mBoard->GetView(c);
        int viewId = view && view->data() ? view->data()->config->id : 0;
        if (modelId != viewId) return -1;
        // The root has to stand on its cell even while the picture is still flying, so this check
        // also holds in the middle of an animation.
        if (view) {
            Engine::Vec2 at = view->GetComponent<Engine::RectTransform>()->anchoredPosition();
            if (at != mBoard->GetElementPos(c)) return -1;
        }
        return modelId;
    }

    // Null until BuildBoard runs. After a World reset, BuildBoard has to run again to point these
    // at the new scene.
    ElementsController* mBoard = nullptr;
    Engine::GameObject* mSelector = nullptr;
    Engine::Text* mInfo = nullptr;
    Engine::GameObject* mPackup = nullptr;
    ChainRow* mChain = nullptr;
};

}  // namespace BoardFixture
