// The board's rules on plain boards, without a scene.
#include "game/merge/board_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

// gtest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below; moved in there, it would no longer be used for failure messages.
inline void PrintTo(const CellPos& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

namespace {

using BoardRules::DropOutcome;
using Kind = DropOutcome::Kind;

// A generator (1, never merges) and one chain 11 -> 12 -> 13.
const std::map<int, ElementConfig>& Catalogue() {
    // The last number is the id two equal elements merge into; both 0 and -1 stand for no
    // successor. The map is static because the elements on the boards keep pointers to its
    // entries.
    static const std::map<int, ElementConfig> configs = {
        {1, {"Box", 1, 0, 0}}, {11, {"Bud", 11, 1, 12}}, {12, {"Leaf", 12, 1, 13}}, {13, {"Rose", 13, 1, -1}}};
    return configs;
}

// "id@x,y" tokens ("_@x,y": a cell whose element was removed); "full" fills every cell with 11s and 13s so that no neighbours are equal.
BoardCells Board(const std::string& notation) {
    BoardCells board;
    // at() throws for an id outside the catalogue, so a mistyped board fails its test instead of
    // holding a null config.
    auto place = [&](int id, CellPos c) {
        board[c] = std::make_shared<ElementData>(ElementData{&Catalogue().at(id), c});
    };
    if (notation == "full") {
        // x + y changes by one between neighbours: {0, 0} gets 13, {1, 0} gets 11 and {2, 1} gets
        // 11.
        for (int y = 0; y < BoardSize::kRows; ++y)
            for (int x = 0; x < BoardSize::kColumns; ++x) place((x + y) % 2 ? 11 : 13, {x, y});
        return board;
    }
    std::istringstream in(notation);
    // Tokens are split at white space, so a notation with no tokens gives a board without any
    // cells.
    for (std::string token; in >> token;) {
        int id = 0;
        CellPos c;
        if (token[0] == '_') {
            std::sscanf(token.c_str(), "_@%d,%d", &c.x, &c.y);
            // The key is kept with a null element, as the model leaves it after a removal. The
            // rules must treat it like a cell that has no key.
            board[c] = nullptr;
        } else {
            std::sscanf(token.c_str(), "%d@%d,%d", &id, &c.x, &c.y);
            place(id, c);
        }
    }
    return board;
}

// Each case drops the element from `from` on `target` and compares the whole outcome: what
// happens, where the dragged element ends, where the occupant goes and the merged id.
TEST(BoardRules, DropDecisions) {
    struct Case {
        const char* what;
        const char* board;
        CellPos from, target;
        DropOutcome expected;
    };
    // Fields left out of an expected outcome keep their defaults and are still compared, so a Move
    // must not name an occupant cell or a merge id. In the last case {2, 1} holds 11 and {0, 0}
    // holds 13; with no free cell, the 13 goes to {2, 1}.
    const Case cases[] = {
        {"left of the board", "11@1,0", {1, 0}, {-1, 0}, {Kind::Return, {1, 0}}},
        {"right of the board", "11@1,0", {1, 0}, {7, 3}, {Kind::Return, {1, 0}}},
        {"below the board", "11@1,0", {1, 0}, {2, -1}, {Kind::Return, {1, 0}}},
        {"above the board", "11@1,0", {1, 0}, {2, 9}, {Kind::Return, {1, 0}}},
        {"its own cell", "11@1,0 11@2,0", {1, 0}, {1, 0}, {Kind::Move, {1, 0}}},
        {"an empty cell", "11@1,0", {1, 0}, {6, 8}, {Kind::Move, {6, 8}}},
        {"a cell emptied earlier", "11@1,0 _@4,4", {1, 0}, {4, 4}, {Kind::Move, {4, 4}}},
        {"an equal element with a successor", "11@1,0 11@4,4", {1, 0}, {4, 4}, {Kind::Merge, {4, 4}, {}, 12}},
        {"the next level merges on", "12@0,0 12@6,8", {6, 8}, {0, 0}, {Kind::Merge, {0, 0}, {}, 13}},
        {"equal but last of its chain", "13@3,4 13@6,8", {6, 8}, {3, 4}, {Kind::Push, {3, 4}, {3, 3}}},
        {"equal generators never merge", "1@0,0 1@5,5", {5, 5}, {0, 0}, {Kind::Push, {0, 0}, {1, 0}}},
        {"a different element", "11@1,0 12@0,0", {1, 0}, {0, 0}, {Kind::Push, {0, 0}, {0, 1}}},
        // The dragged element's own cell is still taken by it.
        {"pushed past the dragged one's cell", "11@3,3 13@3,4", {3, 3}, {3, 4}, {Kind::Push, {3, 4}, {2, 4}}},
        {"a full board: the two exchange", "full", {2, 1}, {0, 0}, {Kind::Exchange, {0, 0}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DropOutcome got = BoardRules::DecideDrop(Board(c.board), BoardSize{}, c.from, c.target);
        // Compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(got.kind), int(c.expected.kind));
        EXPECT_EQ(got.cell, c.expected.cell);
        EXPECT_EQ(got.occupantCell, c.expected.occupantCell);
        EXPECT_EQ(got.mergeId, c.expected.mergeId);
    }
}

TEST(BoardRules, NearestEmptyCellIsTheFirstInRowOrderAmongEquals) {
    struct Case {
        const char* board;
        CellPos expected;
    };
    // Distance is counted in steps along rows and columns. With {3, 4} and its four neighbours
    // taken, {3, 2} and the diagonal {2, 3} are both two steps away, and {3, 2} wins by its lower
    // row; measured in a straight line, the diagonal would be nearer.
    const Case cases[] = {
        {"11@3,4", {3, 3}},                              // four at distance 1: the lowest row wins
        {"11@3,4 11@3,3", {2, 4}},                       // then the left one
        {"11@3,4 11@3,3 11@2,4 11@4,4 11@3,5", {3, 2}},  // distance 2: the lowest row first
        {"", {3, 4}},                                    // the cell itself counts when empty
        {"full", CellPos::None()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        EXPECT_EQ(BoardRules::NearestEmptyCell(Board(c.board), BoardSize{}, {3, 4}), c.expected);
    }
    // A smaller board searches only its own cells.
    EXPECT_EQ(BoardRules::NearestEmptyCell(Board("11@0,0 11@1,0"), BoardSize{2, 1}, {0, 0}), CellPos::None());
}

// The scan goes from the lowest row up and left to right, and the pair whose second element turns
// up first wins, even if another pair began earlier.
TEST(BoardRules, MergeablePairIsTheOneCompletedFirstInRowOrder) {
    struct Case {
        const char* board;
        CellPos first, second;
    };
    // In the first case the 12 at {0, 0} is met first, but its partner is up in row 8, while the
    // 11s are complete in row 6. On the full board the 13s at {0, 0} and {2, 0} are equal but
    // cannot merge, so the 11s in the same row are found.
    const Case cases[] = {
        {"11@5,5 12@0,0 11@2,6 12@6,8", {5, 5}, {2, 6}},
        {"13@0,0 13@1,0 1@2,0 1@3,0 12@4,0", CellPos::None(), CellPos::None()},  // last of chain, generators
        {"11@0,0 12@1,0 _@2,0", CellPos::None(), CellPos::None()},
        {"full", {1, 0}, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        const auto pair = BoardRules::FindMergeablePair(Board(c.board));
        EXPECT_EQ(pair.first, c.first);
        EXPECT_EQ(pair.second, c.second);
        // The result converts to true exactly when a pair was found, so callers can test it before
        // using the cells.
        EXPECT_EQ(bool(pair), c.first != CellPos::None());
    }
}

}  // namespace
