#pragma once
// The board's size, defined once: 7 columns by 9 rows of 100-unit cells.
#include "game/merge/cell_pos.h"

struct BoardSize {
    static constexpr int kColumns = 7;
    static constexpr int kRows = 9;
    static constexpr float kCellSize = 100;

    int width = kColumns;
    int height = kRows;

    constexpr bool Contains(CellPos c) const {
        if (c.x < 0) return false;
        if (c.x >= width) return false;
        if (c.y < 0) return false;
        if (c.y >= height) return false;
        return true;
    }
};
