// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/falling_piece.cpp: the falling piece: gravity, Drop and hard drop, the lock, the
// two-piece queue, sideways moves, turns, game over and the crowding measures.
#include <algorithm>

#include "game/game.h"
#include "game/game_local.h"
#include "base/random.h"

static int32_t deal_shape() { return (next_random() / 64) % SHAPE_COUNT; }

static void copy_grid(int32_t to[4][4], const int32_t from[4][4]) {
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t j = 0; j < 4; ++j) to[k][j] = from[k][j];
    }
}

// Moves an animation offset `ease` towards 0 without passing it.
static int32_t ease_towards_zero(int32_t offset, int32_t ease) {
    if (offset > 0) return std::max(0, offset - ease);
    return std::min(0, offset + ease);
}

// Shapes 4..6 turn within the 3 x 3 block of grid rows 1..3 and columns 1..3; the others
// turn the whole grid. Row 0 is the lowest, so "left" is counter-clockwise on screen.
static bool turns_in_block(int32_t shape) { return shape >= 4 && shape <= 6; }

void turn_grid_left(int32_t grid[4][4], int32_t shape) {
    int32_t old[4][4];
    copy_grid(old, grid);
    if (turns_in_block(shape)) {
        for (int32_t a = 0; a < 3; ++a) {
            for (int32_t b = 0; b < 3; ++b) grid[a + 1][b + 1] = old[2 - b + 1][a + 1];
        }
    } else {
        for (int32_t k = 0; k < 4; ++k) {
            for (int32_t j = 0; j < 4; ++j) grid[k][j] = old[3 - j][k];
        }
    }
}

void turn_grid_right(int32_t grid[4][4], int32_t shape) {
    int32_t old[4][4];
    copy_grid(old, grid);
    if (turns_in_block(shape)) {
        for (int32_t a = 0; a < 3; ++a) {
            for (int32_t b = 0; b < 3; ++b) grid[a + 1][b + 1] = old[b + 1][2 - a + 1];
        }
    } else {
        for (int32_t k = 0; k < 4; ++k) {
            for (int32_t j = 0; j < 4; ++j) grid[k][j] = old[j][3 - k];
        }
    }
}

void spawn_next_piece() {
    piece_column = SPAWN_COLUMN;
    piece_row = SPAWN_ROW;
    rotation_state = 0;
    slide_offset = 0;
    fall_delay = 0;
    lock_counter = 0;

    ++pieces_locked;
    if (pieces_locked % 10 == 0) {
        ++power_bar;   // may pass 20 here; the line-clear step caps it in this same step
        if (power_bar == POWER_FULL) {
            bar_full_hint = 5000;
            start_powerbar_loop();
        }
    }

    piece_type = next_type;
    copy_grid(piece_grid, PIECE_SHAPES[piece_type]);
    next_type = second_type;
    spawn_timer = SPAWN_STEPS;
    second_type = deal_shape();

    if (!fits(piece_grid, SPAWN_ROW, SPAWN_COLUMN)) {   // also an overlap in the hidden rows
        cue_sample(SAMPLE_GAMEOVER);
        end_fade.store(GAME_OVER_FADE_STEPS);
    }
}

static void lock_piece() {
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t j = 0; j < 4; ++j) {
            if (piece_grid[k][j] != 0) board[piece_row + k][piece_column + j] = piece_grid[k][j];
        }
    }
    add_cell_popup(level * 50, static_cast<float>(piece_row), static_cast<float>(piece_column));
    cue_variant(FAMILY_SFX);
    spawn_next_piece();
}

// Each iteration either burns fall delay, falls one row, rests one iteration, or locks; a
// lock drops the iterations left.
static void run_gravity(int32_t iterations) {
    for (int32_t i = 0; i < iterations; ++i) {
        if (fall_delay > 0) {
            lock_counter = 0;
            fall_delay -= fall_speed;
        } else if (fits(piece_grid, piece_row - 1, piece_column)) {
            --piece_row;
            fall_delay += FALL_DELAY_PER_ROW;
        } else if (lock_counter != LOCK_ITERATIONS) {
            ++lock_counter;
        } else {
            lock_piece();
            return;
        }
    }
}

// A new move waits for the slide animation of the last one; left acts before right.
static void move_sideways() {
    if (slide_offset != 0) {
        slide_offset = ease_towards_zero(slide_offset, SLIDE_EASE);
        return;
    }
    if (action_flags[ACTION_LEFT] && fits(piece_grid, piece_row, piece_column - 1)) {
        slide_offset = SLIDE_START;
        --piece_column;
    }
    if (action_flags[ACTION_RIGHT] && fits(piece_grid, piece_row, piece_column + 1)) {
        slide_offset = -SLIDE_START;
        ++piece_column;
    }
}

// A turn that does not fit is refused (no shifting), with the flash and the blocked sound.
static void try_turn(bool to_left) {
    int32_t before[4][4];
    copy_grid(before, piece_grid);
    if (to_left) {
        turn_grid_left(piece_grid, piece_type);
    } else {
        turn_grid_right(piece_grid, piece_type);
    }
    if (!fits(piece_grid, piece_row, piece_column)) {
        blocked_flash = BLOCKED_FLASH_STEPS;
        cue_sample(SAMPLE_BLOCKED);
        copy_grid(piece_grid, before);
        return;
    }
    cue_variant(FAMILY_ROT);
    turn_offset = to_left ? TURN_START : -TURN_START;
    rotation_state = (rotation_state + (to_left ? 1 : 3)) % 4;
}

static void turn_piece() {
    if (turn_offset != 0) {
        turn_offset = ease_towards_zero(turn_offset, TURN_EASE);
        return;
    }
    bool left = action_flags[ACTION_ROTATE_L] != 0;
    bool right = action_flags[ACTION_ROTATE_R] != 0;
    // Shapes 0..2 have two orientations: either key swaps between them.
    if (piece_type <= 2 && (left || right)) {
        right = rotation_state == 1;
        left = !right;
    }
    if (left) try_turn(true);
    if (right) try_turn(false);
}

// The static effect grows with the cells of rows 0..20 beyond 84; a high or full stack calls
// the driller once until the next all clear.
static void measure_crowding() {
    int32_t count = 0;
    int32_t highest = -1;
    for (int32_t r = 0; r < CROWD_ROWS; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if (board[r][c] != 0) {
                ++count;
                highest = r;
            }
        }
    }
    if (count > 84) {
        static_level.store(static_cast<float>(count - 84));
        cue_static(true);
    } else {
        static_level.store(0.0f);
        cue_static(false);
    }
    if (rescue_available && (highest > 17 || count > 126)) {
        rescue_available = 0;
        driller_request = 1;
    }
}

void falling_piece_step() {
    scan_line_step();
    if (spawn_timer != 0) --spawn_timer;

    int32_t iterations = 1;
    const float row = static_cast<float>(piece_row);
    const float column = static_cast<float>(piece_column);
    if (action_flags[ACTION_DROP] && piece_row < DROP_ROW_LIMIT) {
        iterations = DROP_ITERATIONS;
        add_cell_popup(level, row, column);
    }
    // A hard drop asked for near the top waits until the piece has fallen below row 18.
    if (hard_drop_request && piece_row < DROP_ROW_LIMIT) {
        add_cell_popup(level * 200, row, column);
        hard_drop_request = 0;
        iterations = HARD_DROP_ITERATIONS;
    }
    fire_special();
    run_gravity(iterations);
    move_sideways();
    if (blocked_flash != 0) --blocked_flash;
    turn_piece();
    measure_crowding();
}
