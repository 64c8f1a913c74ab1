/*
 * Answers questions about the board without changing it: where the nearest free cell is, which two
 * elements can merge, and what a drop should lead to. DecideDrop tries the outcomes in a fixed
 * order, from return and move to merge, and then push or exchange. The caller has to carry out the
 * DropOutcome it gets.
 */
#include "game/merge/board_rules.h"

#include <cstdlib>

#include "game/merge/element_util.h"

namespace BoardRules {

bool IsEmpty(const BoardCells& board, CellPos cell) {
    auto it = board.find(cell);
    return it == board.end() || !it->second;
}

CellPos NearestEmptyCell(const BoardCells& board, BoardSize size, CellPos pos) {
    int best = 99999;
    CellPos result = CellPos::None();
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const int distance = std::abs(x - pos.x) + std::abs(y - pos.y);
            // The strict comparison lets the first cell found win a tie: the lower y, then the
            // lower x. A full board leaves the result at None.
            if (distance < best && IsEmpty(board, {x, y})) {
                best = distance;
                result = {x, y};
            }
        }
    }
    return result;
}

CellPair FindMergeablePair(const BoardCells& board) {
    // The map walks the board in row-major order; the first cell seen of each id waits for its partner.
    std::map<int, CellPos> waiting;
    for (const auto& [cell, data] : board) {
        // Merging an element with itself as partner tests whether two of its kind would merge.
        if (!data || !data->config || ElementUtil::GetMergeId(*data, *data) < 1) continue;
        auto [it, first] = waiting.emplace(data->config->id, cell);
        // The id was already waiting, so this cell completes the earliest pair found.
        if (!first) return {it->second, cell};
    }
    return {};
}

DropOutcome DecideDrop(const BoardCells& board, BoardSize size, CellPos from, CellPos target) {
    using Kind = DropOutcome::Kind;
    if (!size.Contains(target)) return {Kind::Return, from};
    // Dropping on its own cell is settled here, before the merge test could pair the element with
    // itself.
    if (target == from || IsEmpty(board, target)) return {Kind::Move, target};

    const ElementDataPtr& occupant = board.at(target);
    auto dragged = board.find(from);
    if (dragged != board.end() && dragged->second) {
        const int mergeId = ElementUtil::GetMergeId(*dragged->second, *occupant);
        if (mergeId >= 1) return {Kind::Merge, target, {}, mergeId};
    }
    const CellPos free = NearestEmptyCell(board, size, target);
    // With no free cell to push the occupant to, the two swap places.
    if (free == CellPos::None()) return {Kind::Exchange, target, from};
    return {Kind::Push, target, free};
}

}  // namespace BoardRules
