#pragma once
// The board's rules as pure functions of the placed board: where a generator drops, and what a
// finished drag does. The controller applies the outcome to the model and to its views.
#include <map>

#include "game/merge/board_size.h"
#include "game/merge/element_config.h"

// The placed board as the model holds it; a key with an empty value is an empty cell.
using BoardCells = std::map<CellPos, ElementDataPtr>;

namespace BoardRules {

bool IsEmpty(const BoardCells& board, CellPos cell);

// The empty cell nearest to `pos` (Manhattan distance), the first in row-major order among
// equals; CellPos::None() on a full board. `pos` itself counts when it is empty.
CellPos NearestEmptyCell(const BoardCells& board, BoardSize size, CellPos pos);

struct DropOutcome {
    enum class Kind {
        Return,    // off the board: back to its own cell
        Move,      // onto an empty cell or its own
        Merge,     // onto an equal element with a successor: the pair becomes `mergeId` on `cell`
        Push,      // onto another element: the occupant goes to the empty cell nearest the target
        Exchange,  // the same on a full board: the occupant takes the dragged element's cell
    };
    Kind kind = Kind::Return;
    CellPos cell;          // where the dragged element (or the merged one) ends
    CellPos occupantCell;  // Push and Exchange: where the occupant ends
    int mergeId = -1;

    bool operator==(const DropOutcome&) const = default;
};

// Two cells whose elements merge with each other, the pair that completes first in row-major
// order; none (both CellPos::None()) when the board has no pair.
struct CellPair {
    CellPos first = CellPos::None();
    CellPos second = CellPos::None();
    explicit operator bool() const { return first != CellPos::None(); }
};
CellPair FindMergeablePair(const BoardCells& board);

// The element on `from` dropped on the cell `target` (which may lie off the board).
DropOutcome DecideDrop(const BoardCells& board, BoardSize size, CellPos from, CellPos target);

}  // namespace BoardRules
