// The main scene: the merge screen (energy, makeover button, selection info, pack-up, the 7 x 9
// board) and the makeover screen (the character, the wardrobe). Layout in canvas units of 720 x 1280.
#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_ui_build.h"
#include "app/scenes/info_text_width.h"
#include "app/scenes/makeover_screen.h"
#include "app/scenes/order_panel_build.h"
#include "app/scenes/orientation_layout.h"
#include "app/scenes/scenes.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/canvas.h"
#include "game/makeover/makeover_controller.h"
#include "game/merge/board_guide.h"
#include "game/merge/board_size.h"
#include "game/merge/chain_row.h"
#include "game/merge/element_view.h"
#include "game/merge/elements_controller.h"
#include "game/merge/merge_game_controller.h"

namespace App {

namespace {

using Engine::GameObject;
using namespace GameUI;

// The board's lower edge above the screen's; the order row and the info bar sit above the board.
constexpr float kBoardBottom = 22;

ElementsController* BuildBoard(GameObject* panel) {
    const float cell = BoardSize::kCellSize;
    const int width = BoardSize::kColumns, height = BoardSize::kRows;
    GameObject* board =
        Node("Board", panel, {{0.5f, 0}, {-cell * width / 2, kBoardBottom}, {cell * width, cell * height}, {0, 0}});
    AddSprite(Node("Frame", board, {{0.5f, 0.5f}, {0, 0}, {cell * width + 20, cell * height + 20}}), "UI/board");
    board->AddComponent<Board>();
    GameObject* cells = Fill("Cells", board);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            AddSprite(Node("Cell", cells, {{0, 0}, {cell * x + cell / 2, cell * y + cell / 2}, {cell, cell}}),
                      (x + y) % 2 ? "UI/cell_dark" : "UI/cell_light");

    // The marker draws above the elements: an overlay over the same rectangle, so its anchored
    // positions are board points too.
    GameObject* overlay = Node("BoardOverlay", panel,
                               {{0.5f, 0}, {-cell * width / 2, kBoardBottom}, {cell * width, cell * height}, {0, 0}});
    GameObject* selector = Node("Selector", overlay, {{0, 0}, {cell / 2, cell / 2}, {cell, cell}});
    AddSprite(selector, "UI/selection");
    selector->SetActive(false);
    // The ring on the generator that makes what an order wants, in the orders' pink.
    GameObject* highlight = Node("Highlight", overlay, {{0, 0}, {cell / 2, cell / 2}, {cell + 8, cell + 8}});
    AddSprite(highlight, "UI/selection")->SetColor({0.93f, 0.42f, 0.62f, 1});
    highlight->SetActive(false);

    auto* controller = board->AddComponent<ElementsController>();
    controller->ElementParent = board->GetComponent<Engine::RectTransform>();
    controller->Selector = selector;
    controller->Highlight = highlight;
    return controller;
}

// Drawn over the merge screen: the hand, which takes no taps, and its hint over the info bar's
// place (never over the board or the pack-up button), which a tap puts away.
BoardGuide* BuildGuide(GameObject* game, ElementsController* board, GameObject* hintArea) {
    GameObject* overlay = Fill("Guide", game);
    auto* guide = overlay->AddComponent<BoardGuide>();
    GameObject* hint = Node("Hint", overlay, {{0.5f, 0.5f}, {0, 0}, {540, 84}});
    AddSprite(hint, "UI/info_bar", true);
    OnClick(hint->AddComponent<Engine::Button>(), guide, &BoardGuide::Dismiss);
    guide->HintPanel = hint;
    guide->HintArea = hintArea->GetComponent<Engine::RectTransform>();
    GameObject* text = Fill("Text", hint);
    text->GetComponent<Engine::RectTransform>()->SetSizeDelta({-28, -8});
    guide->HintText = AddText(text, "", 24, kInk);
    // The pivot is the fingertip.
    GameObject* hand = Node("Hand", overlay, {{0.5f, 0.5f}, {0, 0}, {84, 100}, {0.4f, 0.97f}});
    AddSprite(hand, "UI/hand");
    guide->Hand = hand->GetComponent<Engine::RectTransform>();
    guide->Board = board;
    guide->PackupButton = board->PackupButton->GetComponent<Engine::RectTransform>();
    guide->MakeOverButton = board->MakeOverButton;
    board->SetChangeCallback(Callback<BoardChange>(guide, &BoardGuide::OnBoardChange));
    return guide;
}

void BuildMainScene() {
    auto* canvas = Engine::CreateCanvas("Canvas");
    GameObject* root = canvas->gameObject();

    // The merge screen.
    GameObject* game = Fill("GamePanel", root);
    AddSprite(game, "UI/background");
    auto* merge = game->AddComponent<MergeGameController>();

    AddSprite(Node("TopBar", game, {{0.5f, 1}, {0, -70}, {720, 140}}), "UI/top_bar");
    GameObject* makeOverButton = Node("MakeOverButton", game, {{0, 1}, {130, -70}, {220, 96}});
    auto* makeOver = AddButton(makeOverButton, "UI/button_pink", "makeover", 32);
    OnClick(makeOver, merge, &MergeGameController::OnMakeOver);

    GameObject* energy = Node("Energy", game, {{1, 1}, {-120, -70}, {200, 96}});
    GameObject* energyIcon = Node("Icon", energy, {{0, 0.5f}, {40, 0}, {72, 72}});
    AddSprite(energyIcon, "UI/energy");
    GameObject* energyText = Node("EnergyText", energy, {{1, 0.5f}, {-60, 0}, {110, 80}});
    merge->EnergyText = AddText(energyText, "", 40, kInk);

    AddSprite(Node("InfoBar", game, {{0.5f, 1}, {0, -310}, {720, 84}}), "UI/info_bar");
    // The text above, the selected element's chain below it.
    GameObject* info = Node("InfoText", game, {{0, 1}, {260, -291}, {480, 40}});
    auto* infoText = AddText(info, "", 21, kInk, Engine::TextAnchor::MiddleLeft);
    auto* chain = Node("Chain", game, {{0, 1}, {260, -329}, {480, 30}})->AddComponent<ChainRow>();
    chain->IconSize = 30;
    chain->Spacing = 6;
    GameObject* packup = Node("PackupButton", game, {{1, 1}, {-115, -310}, {190, 72}});
    auto* packupButton = AddButton(packup, "UI/button_green", "pack_up", 30);
    packup->SetActive(false);
    // Sell (with its price in energy) and Undo stand where Pack Up does; one shows at a time.
    GameObject* sell = Node("SellButton", game, {{1, 1}, {-115, -310}, {190, 72}});
    auto* sellButton = AddButton(sell, "UI/button_blue", "", 28);
    AddLocalizedText(Node("Text", sell, {{0, 0.5f}, {62, 0}, {110, 60}}), "sell", 28, Engine::Color::White());
    AddSprite(Node("Energy", sell, {{1, 0.5f}, {-58, 0}, {30, 30}}), "UI/energy");
    auto* sellPrice = AddText(Node("Price", sell, {{1, 0.5f}, {-22, 0}, {44, 40}}), "", 24, Engine::Color::White(),
                              Engine::TextAnchor::MiddleLeft);
    sell->SetActive(false);
    GameObject* undo = Node("UndoButton", game, {{1, 1}, {-115, -310}, {190, 72}});
    auto* undoButton = AddButton(undo, "UI/button_gray", "undo", 30);
    undo->SetActive(false);
    FitInfoTextBeside(info, {packup, sell, undo}, 680, 480);
    GameObject* hintArea = Node("GuideHintArea", game, {{0.5f, 1}, {0, -310}, {720, 84}});

    auto* board = BuildBoard(game);
    auto* orders = BuildOrderPanel(game, {{0.5f, 1}, {0, -204}, {720, 120}}, board);
    orders->EnergyCounter = energyIcon->GetComponent<Engine::RectTransform>();
    board->InfoText = infoText;
    board->Chain = chain;
    board->PackupButton = packup;
    board->MakeOverButton = makeOverButton->GetComponent<Engine::RectTransform>();
    OnClick(packupButton, board, &ElementsController::PackUpSelected);
    board->SellButton = sell;
    board->SellPrice = sellPrice;
    board->UndoButton = undo;
    OnClick(sellButton, board, &ElementsController::SellSelected);
    OnClick(undoButton, board, &ElementsController::UndoSale);
    auto* guide = BuildGuide(game, board, hintArea);
    for (GameObject* button : {sell, undo})
        guide->KeepClear.emplace_back(button->GetComponent<Engine::RectTransform>());
    OnClick(makeOver, guide, &BoardGuide::OnMakeoverOpened);
    Engine::Handle<OrderPanel> orderPanel(orders);
    Engine::Handle<BoardGuide> orderGuide(guide);
    guide->OrderTarget = [orderPanel](const char*& hint, Engine::Vec3& at) {
        return orderPanel && orderPanel->GuideTarget(hint, at);
    };
    orders->OnDelivered = [orderGuide] {
        if (orderGuide) orderGuide->OnOrderDelivered();
    };

    // The makeover screen, hidden until the makeover button opens it.
    auto* makeover = BuildMakeoverScreen(root, game);
    Engine::Handle<LevelUpPanel> levelUp(BuildLevelUpPanel(root, board));
    orders->LevelUp = levelUp;
    guide->StandAside = [levelUp] { return levelUp && levelUp->isOpen(); };
    AddWardrobeNews(makeOverButton);
    AddOrientationLayout(root);
    merge->GamePanel = game;
    merge->MakeOverPanel = makeover;
}

}  // namespace

// Nothing is built here: the canvas and its objects are made when the scene manager runs the
// registered function. The templates are registered first so they are there for the scene to use.
void RegisterMainScene(const Settings&) {
    RegisterElementPrefab();
    RegisterWardrobeItemPrefab();
    RegisterGameAutomationHooks();
    Engine::SceneManager::Register("MainScene", [] { BuildMainScene(); });
}

}  // namespace App
