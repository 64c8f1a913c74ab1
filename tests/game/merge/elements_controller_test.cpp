/*
 * Plays the merge board as a player would, with simulated taps and drags, and checks that the
 * views, the model and the save agree. StartWith writes a board in "id@x,y" notation as the save
 * and then calls Start, so the board has to be seeded before the scene exists. ShownBoard reads
 * the views and SavedBoard the save, both as sorted tokens, so the two can be compared as plain
 * strings. Tests that loop over cases reset the world and relaunch before each one, so neither
 * scene nor models carry over.
 */
#include "game/merge/elements_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/ui/message_box_controller.h"
#include "engine/core/durable_file.h"
#include "engine/tween/tween.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/element_json.h"
#include "game/merge/player_model.h"
#include "game/merge/spreader.h"
#include "tests/game/merge/board_fixture.h"

namespace {

// Boards written as "id@x,y" tokens, in any order.
std::string BoardJson(const std::string& notation) {
    ElementJsonArray board;
    std::istringstream in(notation);
    std::string token;
    while (in >> token) {
        ElementJson e;
        // "11@3,4" becomes id 11 in column 3, row 4.
        std::sscanf(token.c_str(), "%d@%d,%d", &e.id, &e.pos.x, &e.pos.y);
        board.elements.push_back(e);
    }
    return WriteElementJsonArray(board);
}

std::string Notation(const std::string& json) {
    const auto board = ReadElementJsonArray(json);
    // Text that cannot be read comes back as its error in angle brackets, so a comparison fails
    // with the reason in the output.
    if (!board) return "<" + board.error() + ">";
    std::vector<std::string> tokens;
    for (auto& e : board->elements)
        tokens.push_back(std::to_string(e.id) + "@" + std::to_string(e.pos.x) + "," + std::to_string(e.pos.y));
    // Sorting makes the result independent of the order in the save. It is a text sort, and '1'
    // comes before '@', so "11@1,0" stands before "1@0,0"; expected strings written by hand have
    // to follow that.
    std::sort(tokens.begin(), tokens.end());
    std::string out;
    for (auto& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
}

// Every cell filled: 11s and 13s in a pattern so that no two neighbours are equal, the generator at (0,0).
std::string FullBoard() {
    // Cells with an odd x + y get 11 and the others 13, so a step in any of the four directions
    // changes the id; (2, 1) has the sum 3 and holds 11. The space after each token separates it
    // from the next, and DropDecisions counts on it when it swaps two tokens.
    std::string s;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            s += (x == 0 && y == 0 ? std::string("1") : ((x + y) % 2 ? "11" : "13")) + "@" + std::to_string(x) + "," +
                 std::to_string(y) + " ";
    return s;
}

class ElementsControllerTest : public BoardFixture::Test {
protected:
    void StartWith(const std::string& notation) {
        Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, BoardJson(notation));
        Start();
    }
    std::string SavedBoard() const { return Notation(Saved()); }
    // The board as the player sees it, with every view matching the model.
    std::string ShownBoard() const {
        std::vector<std::string> tokens;
        // Walks the 7 columns and 9 rows of the board; Shown gives 0 for an empty cell. Sorted
        // like Notation, so the result can be compared with SavedBoard.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                if (int id = Shown({x, y}); id != 0)
                    tokens.push_back(std::to_string(id) + "@" + std::to_string(x) + "," + std::to_string(y));
        std::sort(tokens.begin(), tokens.end());
        std::string out;
        for (auto& t : tokens) out += (out.empty() ? "" : " ") + t;
        return out;
    }
};

TEST_F(ElementsControllerTest, CellArithmetic) {
    auto* board = Start();
    // GetElementPos gives the centre of a cell: with cells of 100, (6, 8) is at 6 * 100 + 50 = 650
    // and 8 * 100 + 50 = 850.
    EXPECT_EQ(board->GetElementPos({0, 0}), Engine::Vec2(50, 50));
    EXPECT_EQ(board->GetElementPos({6, 8}), Engine::Vec2(650, 850));
    struct Case {
        Engine::Vec2 point;
        CellPos cell;
        bool onBoard;
    };
    // Points are rounded down, not toward zero: -0.1 has to give column -1, since cutting it to 0
    // would put a point left of the board into column 0. The far edges are outside: 699.9 is
    // column 6 and 700 is column 7.
    const Case cases[] = {{{699.9f, 0}, {6, 0}, true}, {{700, 0}, {7, 0}, false},  {{-0.1f, 50}, {-1, 0}, false},
                          {{0, 899.9f}, {0, 8}, true}, {{10, 900}, {0, 9}, false}, {{350, -0.01f}, {3, -1}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(board->GetBoardPos(c.point), c.cell) << c.point.x << "," << c.point.y;
        EXPECT_EQ(board->IsOnBoard(c.cell), c.onBoard);
    }
    // A fractional cell size: the corner uses its whole part, the half-cell offset the exact one.
    board->CellSize = 80.5f;
    EXPECT_EQ(board->GetElementPos({2, 1}), Engine::Vec2(160 + 40.25f, 80 + 40.25f));
    // The way back divides by the exact size: 80 / 80.5 is below 1, so the row is 0, where the
    // whole part 80 would give row 1.
    EXPECT_EQ(board->GetBoardPos({161.0f, 80.0f}), (CellPos{2, 0}));
}

TEST_F(ElementsControllerTest, DropDecisions) {
    // An empty expected text stands for the full board after the exchange, which is worked out in
    // the loop.
    struct Case {
        const char* what;
        std::string start;
        CellPos from;
        Engine::Vec2 dropAt;  // screen point
        std::string expected;
        CellPos selected;
    };
    auto at = [](CellPos c) { return Screen(c); };
    // In the push case the 1 goes to (0, 1), although (1, 0) is as near and comes earlier in row
    // order: the dragged piece's old cell still counts as filled while the search runs. For the
    // same reason a full board offers no empty cell and the two pieces exchange places. In the
    // chain case (3, 3) is taken, so the next cell in row order, (2, 4), gets the 13. The offset
    // (30, -40) stays within the half cell of 50, so the piece is still over its own cell.
    const Case cases[] = {
        {"off the board: back to its cell", "1@0,0 11@1,0", {1, 0}, {5, 60}, "11@1,0 1@0,0", {1, 0}},
        {"own cell: snaps back", "1@0,0 11@1,0", {1, 0}, at({1, 0}) + Engine::Vec2(30, -40), "11@1,0 1@0,0", {1, 0}},
        {"empty cell: moves", "1@0,0 11@1,0", {1, 0}, at({3, 4}), "11@3,4 1@0,0", {3, 4}},
        {"equal with a successor: merge on the target", "11@1,0 11@4,4", {1, 0}, at({4, 4}), "12@4,4", {4, 4}},
        {"different: the occupant is pushed to the nearest empty cell",
         "1@0,0 11@1,0",
         {1, 0},
         at({0, 0}),
         "1@0,1 11@0,0",
         {0, 0}},
        {"equal but last of its chain: pushed aside",
         "13@3,4 13@6,8 11@3,3",
         {6, 8},
         at({3, 4}),
         "11@3,3 13@2,4 13@3,4",
         {3, 4}},
        {"full board: the two exchange cells", FullBoard(), {2, 1}, at({0, 0}), "", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old scene goes first and then the models behind it, so StartWith builds on neither.
        Engine::World::Get().Reset();
        Relaunch();
        StartWith(c.start);
        Drag(Screen(c.from), c.dropAt);

        std::string expected = c.expected;
        if (expected.empty()) {  // the full board with (2,1) and (0,0) swapped
            std::string full = FullBoard();
            // The lengths 6 and 7 include the space after the token, so the replaced tokens stay
            // separated.
            full.replace(full.find("1@0,0 "), 6, "11@0,0 ");
            full.replace(full.find("11@2,1 "), 7, "1@2,1 ");
            expected = Notation(BoardJson(full));
        } else {
            // Through BoardJson and back, so that tokens written by hand get the same order as the
            // ones read from the board.
            expected = Notation(BoardJson(expected));
        }
        EXPECT_EQ(ShownBoard(), expected);
        EXPECT_EQ(SavedBoard(), expected);
        ASSERT_NE(mBoard->selectedElement(), nullptr);
        EXPECT_EQ(mBoard->selectedElement()->data()->pos, c.selected);
        EXPECT_TRUE(mSelector->activeSelf());
        // The selector has to follow the piece to where it ended up, including a piece that
        // snapped back or came out of a merge.
        EXPECT_EQ(mSelector->GetComponent<Engine::RectTransform>()->anchoredPosition(),
                  mBoard->GetElementPos(c.selected));

        // What the player sees now is what a relaunch shows.
        Engine::World::Get().Reset();
        Relaunch();
        Start();
        EXPECT_EQ(ShownBoard(), expected);
    }
}

TEST_F(ElementsControllerTest, NearestEmptyCellIsFirstInRowOrderAmongEquals) {
    struct Case {
        std::string board;
        CellPos expected;
    };
    // Distance is counted in steps along rows and columns. In the third case (2, 3) is empty too,
    // one step left and one down, and ties with (3, 2) at 2; measured in a straight line it would
    // be nearer and win.
    const Case cases[] = {
        {"11@3,4", {3, 3}},                              // four at distance 1: the lowest row wins
        {"11@3,4 11@3,3 11@3,5", {2, 4}},                // left and right remain: the left wins
        {"11@3,4 11@3,3 11@3,5 11@2,4 11@4,4", {3, 2}},  // distance 2: the lowest row first
        {"", {3, 4}},                                    // the cell itself counts when empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        Engine::World::Get().Reset();
        Relaunch();
        StartWith(c.board);
        EXPECT_EQ(mBoard->GetNearEmptyPos({3, 4}), c.expected);
    }
    Engine::World::Get().Reset();
    Relaunch();
    StartWith(FullBoard());
    // With no empty cell the answer is CellPos::None(), which a caller has to test before using it
    // as a cell.
    EXPECT_EQ(mBoard->GetNearEmptyPos({3, 4}), CellPos::None());
}

TEST_F(ElementsControllerTest, TapSelectsAndShowsTheInfo) {
    // One piece of each kind: a generator, the last of a chain and one with a successor. Pack-up
    // is offered for the second kind alone.
    StartWith("1@0,0 13@2,2 11@4,4");
    Tap(CellPos{4, 4});
    ASSERT_NE(mBoard->selectedElement(), nullptr);
    EXPECT_TRUE(mBoard->selectedElement()->selected());
    EXPECT_EQ(mInfo->text(), "bud");
    EXPECT_FALSE(mPackup->activeSelf());

    Tap(CellPos{2, 2});
    EXPECT_FALSE(mBoard->GetView({4, 4})->selected());  // the earlier one is let go
    EXPECT_EQ(mInfo->text(), "rose");
    EXPECT_TRUE(mPackup->activeSelf());  // last of its chain

    Tap(CellPos{0, 0});
    EXPECT_EQ(mInfo->text(), "a generator");
    EXPECT_FALSE(mPackup->activeSelf());  // generators never leave the board
}

TEST_F(ElementsControllerTest, AWantedItemShowsItsChainAndLightsUpItsGenerator) {
    StartWith("1@3,5 11@4,4");
    Tap(CellPos{4, 4});  // a selection, which the showing replaces
    // 12 is in the middle of its chain, so the generator named is the one that starts the chain,
    // found on the board at (3, 5). Showing a wanted item and having a selection exclude each
    // other: the selected element, the view's flag and the selector are all cleared here, and the
    // tap below clears the showing.
    mBoard->ShowWanted(12);
    EXPECT_EQ(mInfo->text(), "Leaf, level 2: tap the Box (lit up) and merge its items up to it.");
    EXPECT_EQ(mBoard->selectedElement(), nullptr);
    EXPECT_FALSE(mBoard->GetView({4, 4})->selected()) << "its next tap selects it again";
    EXPECT_FALSE(mSelector->activeSelf());
    EXPECT_EQ(mBoard->highlightedCell(), (CellPos{3, 5}));
    ASSERT_EQ(mChain->icons().size(), 3u) << "bud, leaf, rose";

    Tap(CellPos{4, 4});
    EXPECT_EQ(mBoard->wantedId(), 0) << "a selection ends the showing";
    EXPECT_EQ(mBoard->highlightedCell(), CellPos::None());
    EXPECT_EQ(mInfo->text(), "bud");
}

TEST_F(ElementsControllerTest, AWantedItemWhoseGeneratorIsNotOnTheBoardSaysItComesLater) {
    StartWith("11@4,4");
    // Without the generator on the board the item is still remembered as wanted; just the text
    // differs and no cell is lit.
    mBoard->ShowWanted(13);
    EXPECT_EQ(mInfo->text(), "Rose, level 3: the Box that makes it comes at a later level.");
    EXPECT_EQ(mBoard->highlightedCell(), CellPos::None());
    mBoard->ShowWanted(999);  // not in the catalogue: nothing changes
    EXPECT_EQ(mBoard->wantedId(), 13);
}

// The message box open on the screen, or none.
Common::UI::MessageBoxController* OpenBox() {
    // A box that is about to be destroyed can still be among the roots, so it is passed over.
    for (Engine::GameObject* root : Engine::World::Get().rootObjects())
        if (auto* box = root->GetComponent<Common::UI::MessageBoxController>(); box && !root->destroyPending())
            return box;
    return nullptr;
}

TEST_F(ElementsControllerTest, SellingPaysALittleInOneWriteAndUndoTakesItBackInAnother) {
    StartWith("1@0,0 11@4,4 12@5,5 13@2,2");
    Engine::GameObject* sell = Engine::CreateUIObject("Sell", mInfo->gameObject()->parent());
    Engine::GameObject* undo = Engine::CreateUIObject("Undo", mInfo->gameObject()->parent());
    // The buttons are made here and handed to the board before the first tap, because selecting a
    // piece is what shows or hides them.
    mBoard->SellButton = sell;
    mBoard->SellPrice = Engine::CreateUIObject("Price", sell)->AddComponent<Engine::Text>();
    mBoard->UndoButton = undo;
    PlayerModel* player = PlayerModel::GetInstance();

    Tap(CellPos{2, 2});
    EXPECT_FALSE(sell->activeSelf()) << "a finished piece is packed up, not sold";
    Tap(CellPos{5, 5});
    ASSERT_TRUE(sell->activeSelf());
    EXPECT_EQ(mBoard->SellPrice->text(), "+1");

    // WriteCount is a running total, so the checks compare differences from this point.
    const uint64_t writes = Engine::DurableFile::WriteCount();
    mBoard->SellSelected();
    // A sale changes both the board and the energy. Saving them in one write leaves no moment at
    // which the piece is gone from disk without being paid for.
    EXPECT_EQ(Engine::DurableFile::WriteCount() - writes, 1u) << "one player action, one write";
    EXPECT_EQ(SavedBoard(), "11@4,4 13@2,2 1@0,0");
    EXPECT_EQ(Shown({5, 5}), 0);
    EXPECT_EQ(player->energy(), PlayerModel::kStartEnergy + 1);
    EXPECT_EQ(mInfo->text(), "Sold the Leaf for 1 energy. Undo takes it back.");
    EXPECT_FALSE(sell->activeSelf());
    EXPECT_TRUE(undo->activeSelf());

    mBoard->UndoSale();
    // Counted from the same start as before, so 2 means that the undo added a single write.
    EXPECT_EQ(Engine::DurableFile::WriteCount() - writes, 2u);
    EXPECT_EQ(SavedBoard(), "11@4,4 12@5,5 13@2,2 1@0,0");
    EXPECT_EQ(Shown({5, 5}), 12);
    EXPECT_EQ(player->energy(), PlayerModel::kStartEnergy);
    EXPECT_FALSE(undo->activeSelf());
    EXPECT_FALSE(mBoard->CanUndoSale()) << "one step only";

    // Another sale, then a new selection: the chance to undo is gone.
    Tap(CellPos{4, 4});
    mBoard->SellSelected();
    EXPECT_TRUE(mBoard->CanUndoSale());
    Tap(CellPos{5, 5});
    EXPECT_FALSE(mBoard->CanUndoSale());
    EXPECT_FALSE(undo->activeSelf());
    Relaunch();
    // Once the chance to undo has passed, the sale of the bud is what the save holds after a
    // relaunch.
    EXPECT_EQ(Notation(Saved()), "12@5,5 13@2,2 1@0,0");
}

TEST_F(ElementsControllerTest, AGeneratorIsSoldOnlyOnceThePlayerConfirms) {
    StartWith("1@0,0 11@4,4");
    Tap(CellPos{0, 0});
    mBoard->SellSelected();
    auto* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TextMessage->text(), "Sell the Box? Without it, its items cannot be made.");
    // SellSelected just asks when the piece is a generator; the sale itself waits for OnOK, and
    // OnNo leaves the board alone.
    EXPECT_EQ(Shown({0, 0}), 1) << "still there while the question is open";
    box->OnNo();
    RunFrames(1);
    EXPECT_EQ(Shown({0, 0}), 1);

    // Selecting the bud in between makes the next tap on the Box a new selection, not a tap on a
    // piece already selected.
    Tap(CellPos{4, 4});
    Tap(CellPos{0, 0});
    mBoard->SellSelected();
    ASSERT_NE(OpenBox(), nullptr);
    OpenBox()->OnOK();
    RunFrames(1);
    EXPECT_EQ(Shown({0, 0}), 0);
    EXPECT_EQ(SavedBoard(), "11@4,4");
    mBoard->UndoSale();
    EXPECT_EQ(Shown({0, 0}), 1);
    ASSERT_NE(mBoard->GetView({0, 0}), nullptr);
    // The view is made anew by the undo, so the test looks for the Spreader component and not just
    // for the right id.
    EXPECT_NE(mBoard->GetView({0, 0})->GetComponent<Spreader>(), nullptr) << "a generator again, tap and all";
}

TEST_F(ElementsControllerTest, ASaleIsWorthMoreTheHigherTheLevel) {
    // The price is half the level rounded up: level 3 gives (3 + 1) / 2 = 2, and level 6 gives 7 /
    // 2 = 3 in whole numbers.
    const std::pair<int, int> prices[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {6, 3}, {7, 4}, {8, 4}};
    for (auto [level, energy] : prices) {
        ElementConfig config;
        config.level = level;
        EXPECT_EQ(ElementsController::SalePrice(config), energy) << "level " << level;
    }
}

TEST_F(ElementsControllerTest, ViewShowsPictureAndLevel) {
    // The picture has to exist before StartWith, since the views look for their sprites when they
    // are made. Only leaf gets one, so the bud shows that a missing picture leaves the sprite null
    // and the view still works.
    mRoot->WritePng("Elements/leaf", 64, 48);
    StartWith("12@1,1 11@2,2 1@0,0");
    EXPECT_FALSE(mBoard->GetView({0, 0})->Level->gameObject()->activeSelf());  // no level on a generator
    ElementView* view = mBoard->GetView({1, 1});
    EXPECT_TRUE(view->Level->gameObject()->activeSelf());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Level->text(), "2");
    ASSERT_NE(view->ElementSprite->sprite(), nullptr);
    EXPECT_EQ(view->ElementSprite->sprite()->path, "Elements/leaf");
    EXPECT_EQ(view->ElementSprite->sprite()->textureWidth, 64);
    EXPECT_EQ(mBoard->GetView({2, 2})->ElementSprite->sprite(), nullptr);  // no picture "Elements/bud"
}

TEST_F(ElementsControllerTest, PackUpFliesToTheMakeoverButtonAndFillsTheWardrobe) {
    StartWith("13@2,2 11@4,4");
    Tap(CellPos{2, 2});
    // The handle is taken before packing, because GetView gives null for the cell afterwards. It
    // turns false when the object is destroyed, where a raw pointer would dangle.
    Engine::Handle<Engine::GameObject> flying(mBoard->GetView({2, 2})->gameObject());
    mBoard->PackUpSelected();
    mBoard->PackUpSelected();  // a second press during the flight packs nothing more

    // The board is saved without the rose while its view is still flying, so closing the game
    // during the flight cannot leave it in both places.
    EXPECT_EQ(SavedBoard(), "11@4,4");
    // Four clothes are there from the start and 13 is added once, in spite of the second press.
    EXPECT_EQ(MakeOverModel::GetInstance()->wardrobe(), (std::vector<int>{10001, 10002, 10003, 10004, 13}));
    EXPECT_EQ(mBoard->GetView({2, 2}), nullptr);

    // Dragging the flying view onto the board does not bring it back.
    Drag(Screen({2, 2}), Screen({0, 8}));
    RunFrames(20);  // past 0.2 seconds
    EXPECT_FALSE(flying);
    EXPECT_EQ(SavedBoard(), "11@4,4");
    EXPECT_EQ(ShownBoard(), "11@4,4");
    EXPECT_EQ(mBoard->selectedElement(), nullptr);
    EXPECT_EQ(mInfo->text(), BoardFixture::kNothingSelected);
    EXPECT_FALSE(mPackup->activeSelf());
    EXPECT_FALSE(mSelector->activeSelf());
    EXPECT_EQ(MakeOverModel::GetInstance()->wardrobe().size(), 5u);
}

TEST_F(ElementsControllerTest, SelectingDuringTheFlightDestroysOnlyThePackedView) {
    StartWith("13@2,2 11@4,4");
    Tap(CellPos{2, 2});
    Engine::Handle<Engine::GameObject> flying(mBoard->GetView({2, 2})->gameObject());
    mBoard->PackUpSelected();
    // Moves the selection while the rose is in flight. What is destroyed at the end has to be the
    // view that was packed, not whatever is selected by then.
    Tap(CellPos{4, 4});
    EXPECT_EQ(mInfo->text(), "bud");
    RunFrames(20);
    EXPECT_FALSE(flying);
    EXPECT_EQ(ShownBoard(), "11@4,4");
    // The end of the flight resets the info text even though the bud was tapped in the meantime.
    EXPECT_EQ(mInfo->text(), BoardFixture::kNothingSelected);
}

TEST_F(ElementsControllerTest, DraggedElementFollowsThePointerAboveTheOthers) {
    StartWith("11@1,1 13@5,5");
    // A free piece without a release callback: it stays wherever it is let go.
    Engine::GameObject* piece;
    {
        Engine::BuildScope scope;
        piece = Engine::CreateUIObject("Piece", mBoard->gameObject(), {}, {92, 92});
        // Anchored to the board's lower corner, so its position is in the same units as the cells
        // and the screen point below is the corner plus the same numbers.
        piece->GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0, 0});
        piece->GetComponent<Engine::RectTransform>()->SetAnchoredPosition({450, 150});
        piece->AddComponent<Engine::Image>();
        piece->AddComponent<Dragable>();
    }
    // Starts below its siblings, so the index checked during the drag shows that the drag raised
    // it to the top.
    piece->SetAsFirstSibling();
    RunFrames(1);
    Engine::Vec2 from = BoardFixture::kBoardCorner + Engine::Vec2(450, 150);
    Engine::Input::SimulatePointerDown(from);
    RunFrames(1);
    Engine::Input::SimulatePointerMove(from + Engine::Vec2(37, 21));
    RunFrames(1);
    // The piece moves by the pointer's distance from where it was pressed: 450 + 37 = 487 and 150
    // + 21 = 171.
    EXPECT_EQ(piece->GetComponent<Engine::RectTransform>()->anchoredPosition(), Engine::Vec2(487, 171));
    EXPECT_EQ(piece->GetSiblingIndex(), int(mBoard->gameObject()->childCount()) - 1);
    Engine::Input::SimulatePointerMove(from + Engine::Vec2(-160, 333));
    RunFrames(1);
    Engine::Input::SimulatePointerUp(from + Engine::Vec2(-160, 333));
    RunFrames(1);
    // Measured from the press again, not added to the earlier move: 450 - 160 = 290 and 150 + 333
    // = 483. That is over cell (2, 4), yet the board stays as it was, since a piece without a
    // release callback takes no cell.
    EXPECT_EQ(piece->GetComponent<Engine::RectTransform>()->anchoredPosition(), Engine::Vec2(290, 483));
    EXPECT_EQ(ShownBoard(), "11@1,1 13@5,5");
}

}  // namespace
