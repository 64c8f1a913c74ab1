// Generator taps, the energy question and the merge screen's counter, through real pointer input.
#include "game/merge/spreader.h"

#include <gtest/gtest.h>

#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "engine/ui/text.h"
#include "game/makeover/makeover_controller.h"
#include "game/merge/merge_game_controller.h"
#include "game/merge/player_model.h"
#include "tests/game/merge/board_fixture.h"

namespace {

// Puts the merge screen beside the board of the base fixture, so that a tap can be followed from
// the pointer to the energy counter and the message box.
class SpreaderTest : public BoardFixture::Test {
protected:
    void SetUp() override {
        BoardFixture::Test::SetUp();
        // A fixed seed makes the generator's drops the same in each run.
        Engine::Random::InitState(5);
    }
    // The merge screen beside the board: the energy counter and the makeover panel.
    void BuildScreen() {
        // The canvas is looked up by name, so it has to exist before this is called; StartWith
        // therefore builds the board first.
        Engine::BuildScope scope;
        Engine::GameObject* canvas = Engine::World::Get().Find("Canvas");
        mGamePanel = Engine::CreateUIObject("GamePanel", canvas);
        mScreen = mGamePanel->AddComponent<MergeGameController>();
        mScreen->GamePanel = mGamePanel;
        mScreen->EnergyText = Engine::CreateUIObject("Energy", mGamePanel)->AddComponent<Engine::Text>();
        mMakeOverPanel = Engine::CreateUIObject("MakeOverPanel", canvas);
        auto* makeover = mMakeOverPanel->AddComponent<MakeoverController>();
        makeover->GamePanel = mGamePanel;
        makeover->MakeOverPanel = mMakeOverPanel;
        mScreen->MakeOverPanel = makeover;
        mMakeOverPanel->SetActive(false);
    }
    // An empty text writes no save, and the board then opens with the fixture's initial elements.
    // Any other text has to be stored before BuildBoard.
    ElementsController* StartWith(const std::string& savedBoard) {
        if (!savedBoard.empty()) Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, savedBoard);
        BuildBoard();
        BuildScreen();
        RunFrames(2);
        return mBoard;
    }
    // Returns null when no such object exists, which the tests use to see that the box has closed.
    static Engine::Text* BoxText(const char* path) {
        Engine::GameObject* go = Engine::World::Get().Find(std::string("MessageBox/Panel/") + path);
        return go ? go->GetComponent<Engine::Text>() : nullptr;
    }
    // A box with this button has to be open, because the result of the search is used directly.
    void TapBox(const char* button) {
        RunFrames(20);  // a fresh box ignores taps for its first 0.3 s
        auto* rect =
            Engine::World::Get().Find(std::string("MessageBox/Panel/") + button)->GetComponent<Engine::RectTransform>();
        Tap(rect->screenRect().center());
        RunFrames(1);
    }
    // The map can hold cells without an element, so entries are counted by their data and not by
    // the size of the map.
    int Occupied() const {
        int n = 0;
        for (const auto& [cell, data] : ElementModel::GetInstance()->elements()) n += data ? 1 : 0;
        return n;
    }

    Engine::GameObject* mGamePanel = nullptr;
    Engine::GameObject* mMakeOverPanel = nullptr;
    MergeGameController* mScreen = nullptr;
};

TEST_F(SpreaderTest, FirstTapSelectsLaterTapsDropOnTheNearestEmptyCell) {
    StartWith("");  // the fixture's initial board: the generator at (0,0), a bud at (1,0)
    Tap(CellPos{0, 0});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 50);
    EXPECT_EQ(mScreen->EnergyText->text(), "50");
    EXPECT_EQ(Occupied(), 2);

    // The generator is selected by now, so this tap costs one energy and drops an element.
    Tap(CellPos{0, 0});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 49);
    EXPECT_EQ(mScreen->EnergyText->text(), "49");
    // (0,1) is the only cell at distance 1 that is free.
    ElementView* dropped = mBoard->GetView({0, 1});
    ASSERT_NE(dropped, nullptr);
    // Either output of the generator may come up, so the test accepts both ids and uses the drawn
    // one to search the save.
    int id = dropped->data()->config->id;
    EXPECT_TRUE(id == 11 || id == 12) << id;
    EXPECT_FALSE(dropped->selected());
    EXPECT_EQ(mBoard->selectedElement(), mBoard->GetView({0, 0}));
    EXPECT_NE(Saved().find(R"({"pos":{"x":0,"y":1},"id":)" + std::to_string(id) + "}"), std::string::npos);

    Tap(CellPos{0, 0});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 48);
    EXPECT_NE(mBoard->GetView({2, 0}), nullptr);  // next nearest, first in row order among (2,0), (1,1), (0,2)
}

// Energy is set to 1, so the first tap selects, the second spends the last point and drops a third
// element, and the third opens the prompt without dropping anything.
TEST_F(SpreaderTest, EnergyRunsOutAndThePromptOffersTen) {
    StartWith("");
    PlayerModel::GetInstance()->SetEnergy(1);
    Tap(CellPos{0, 0});
    Tap(CellPos{0, 0});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 0);
    EXPECT_EQ(mScreen->EnergyText->text(), "0");
    EXPECT_EQ(Occupied(), 3);

    Tap(CellPos{0, 0});
    ASSERT_NE(BoxText("TextMessage"), nullptr);
    EXPECT_EQ(BoxText("TextMessage")->text(), "Need More Energy!");
    EXPECT_EQ(BoxText("ButtonYes/Text")->text(), "+10");
    EXPECT_EQ(BoxText("ButtonNo/Text")->text(), "Cancel");  // the template's own label
    EXPECT_EQ(Occupied(), 3);

    // Accepting adds ten to the 0 that is left. The counter text has to follow, which shows that
    // the gain is announced to the screen.
    TapBox("ButtonYes");
    EXPECT_EQ(BoxText("TextMessage"), nullptr);
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 10);
    EXPECT_EQ(mScreen->EnergyText->text(), "10");
}

// The first tap selects and the second meets zero energy and opens the prompt. Declining must
// leave energy and board alone and send no broadcast.
TEST_F(SpreaderTest, CancellingThePromptChangesNothing) {
    StartWith("");
    PlayerModel::GetInstance()->SetEnergy(0);
    int broadcasts = 0;
    Common::Event::Messenger::AddListener(Common::Event::EventDefine::USE_ENERGY, Callback<>([&] { ++broadcasts; }));
    Tap(CellPos{0, 0});
    Tap(CellPos{0, 0});
    TapBox("ButtonNo");
    EXPECT_EQ(BoxText("TextMessage"), nullptr);
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 0);
    EXPECT_EQ(broadcasts, 0);
    EXPECT_EQ(Occupied(), 2);
}

// Both obstacles are present at once, a full board and no energy. The message about space has to
// win, since buying energy would not help while no cell is free.
TEST_F(SpreaderTest, FullBoardSaysNoSpaceEvenWithoutEnergy) {
    std::string full = R"({"elements":[)";
    // Each cell but (0,0) is preceded by a comma. The generator sits at (0,0) and the others
    // alternate between 11 and 13 by the parity of x + y.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            full += std::string(x || y ? "," : "") + R"({"pos":{"x":)" + std::to_string(x) + R"(,"y":)" +
                    std::to_string(y) + R"(},"id":)" + (x == 0 && y == 0 ? "1" : ((x + y) % 2 ? "11" : "13")) + "}";
    full += "]}";
    StartWith(full);
    PlayerModel::GetInstance()->SetEnergy(0);
    Tap(CellPos{0, 0});
    Tap(CellPos{0, 0});
    ASSERT_NE(BoxText("TextMessage"), nullptr);
    EXPECT_EQ(BoxText("TextMessage")->text(), "No Space!");
    EXPECT_EQ(BoxText("ButtonYes/Text")->text(), "OK");
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 0);
}

// The drag leaves the generator selected, so the single tap afterwards already drops. Of the four
// free neighbours of (5,5), the one in the lowest row, (5,4), is chosen.
TEST_F(SpreaderTest, DraggingTheGeneratorMovesItAndSpendsNothing) {
    StartWith("");
    Tap(CellPos{0, 0});
    Drag(CellPos{0, 0}, CellPos{5, 5});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 50);
    EXPECT_EQ(Occupied(), 2);
    ASSERT_NE(mBoard->GetView({5, 5}), nullptr);
    EXPECT_NE(mBoard->GetView({5, 5})->GetComponent<Spreader>(), nullptr);
    // Still a generator after the move: the next tap drops next to its new cell.
    Tap(CellPos{5, 5});
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), 49);
    EXPECT_NE(mBoard->GetView({5, 4}), nullptr);
}

// Opening and closing the makeover have to be exact opposites, so that one of the two panels is
// showing at a time.
TEST_F(SpreaderTest, MakeoverButtonSwapsThePanels) {
    StartWith("");
    mScreen->OnMakeOver();
    EXPECT_FALSE(mGamePanel->activeSelf());
    EXPECT_TRUE(mMakeOverPanel->activeSelf());
    MakeoverController::GetInstance()->OnClose();
    EXPECT_TRUE(mGamePanel->activeSelf());
    EXPECT_FALSE(mMakeOverPanel->activeSelf());
}

}  // namespace
