// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/landing_plan.h: where the scripted players of the tests and the benchmark put a
// piece. Each orientation and column is dropped from a start row and rated: lines made count
// for it, and the stack's height, its holes and its unevenness against it. One rating for every
// player, so that a game a test plays and the game the benchmark times choose alike.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/game.h"
#include "game/game_state.h"

namespace landing {

struct Plan {
    int32_t turns;    // left turns from the piece's present orientation
    int32_t column;
};

// The rating of `grid` dropped straight down in `column` from `row`; far below any landing if it
// does not fit there at all.
inline int32_t rate(const int32_t grid[4][4], int32_t row, int32_t column) {
    if (!fits(grid, row, column)) return -1000000;
    while (fits(grid, row - 1, column)) --row;
    int32_t cells[BOARD_ROWS][BOARD_COLUMNS];
    std::memcpy(cells, board, sizeof cells);
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 4; ++j)
            if (grid[k][j] != 0 && row + k < BOARD_ROWS) cells[row + k][column + j] = grid[k][j];
    int32_t full = 0, holes = 0, height = 0, bumps = 0, previous_top = -2;
    for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
        bool is_full = true;
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) is_full = is_full && cells[r][c] != 0;
        full += is_full ? 1 : 0;
    }
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        int32_t top = -1;
        for (int32_t r = BOARD_ROWS - 1; r >= 0 && top < 0; --r)
            if (cells[r][c] != 0) top = r;
        height += top + 1;
        if (previous_top != -2) bumps += top > previous_top ? top - previous_top : previous_top - top;
        previous_top = top;
        for (int32_t r = 0; r < top; ++r) holes += cells[r][c] == 0 ? 1 : 0;
    }
    return full * 760 - height * 51 - holes * 356 - bumps * 184;
}

// The best landing of the falling piece, dropped from `row`: the first of the best ratings,
// trying fewer turns and columns further left first.
inline Plan best(int32_t row) {
    int32_t grid[4][4];
    std::memcpy(grid, piece_grid, sizeof grid);
    // Shapes 0..2 swap between two orientations whichever key turns them; the square has one.
    const int32_t orientations = piece_type <= 2 ? 2 : piece_type == 3 ? 1 : 4;
    Plan plan{0, piece_column};
    int32_t best_rating = -2000000;
    for (int32_t turns = 0; turns < orientations; ++turns) {
        for (int32_t column = -3; column < BOARD_COLUMNS; ++column) {
            const int32_t rating = rate(grid, row, column);
            if (rating > best_rating) {
                best_rating = rating;
                plan = {turns, column};
            }
        }
        turn_grid_left(grid, piece_type);
    }
    return plan;
}

}  // namespace landing
