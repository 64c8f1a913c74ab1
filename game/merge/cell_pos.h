#pragma once
// A board cell: x counts columns left to right, y counts rows bottom to top.

struct CellPos {
    int x = 0;
    int y = 0;

    constexpr bool operator==(const CellPos&) const = default;
    // Row-major order, so maps of cells walk the board bottom row first.
    constexpr bool operator<(const CellPos& o) const { return y != o.y ? y < o.y : x < o.x; }

    // The absence of a cell (the nearest-empty search on a full board).
    static constexpr CellPos None() { return {0, -1}; }
};
