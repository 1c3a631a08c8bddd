// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/driller.cpp: driller play, the rescue of a crowded board: its start and end, the
// driller's step (walk, fall, jump, drill), the same-colour fill a drill removes, blocks
// falling into drilled holes, and burial.
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/game.h"
#include "game/game_local.h"
#include "base/screen_state.h"

constexpr float WALK_STEP = 0.01f;
constexpr float DRILLER_FALL = 0.00025f;
constexpr double JUMP_PHASE = 0.0008213314;   // radians per step of jump_timer
constexpr double JUMP_LIFT = 0.002;
constexpr int32_t JUMP_STEPS = 1000;
constexpr int32_t SHORT_JUMP_STEPS = 850;     // a block just above the head
constexpr int32_t HOLE_FALL_PERIOD = 41;      // blocks drop into a drilled hole every 41 steps

static int32_t step_channel = -1;   // the step sound's channel (its fixed channel)

static int32_t row_of(double y) { return static_cast<int32_t>(20.0 * y); }
static int32_t column_of(double x) { return static_cast<int32_t>(10.0 * x); }

// Reads for the driller's probes. Beside the board there is no block to stand on or bump
// into (the walls are the horizontal check's own tests); below row 0 is the floor.
static bool occupied(int32_t row, int32_t column) {
    if (row < 0) return true;
    return board_cell(row, column, 0) != 0;
}

void driller_mode_changes() {
    // A rescue asked for in the step that also fired the special waits for ball play to end,
    // so that ball play is not cut off with the board left turned over.
    if (driller_request && play_mode == MODE_FALLING) {
        driller_y = 1.0f;
        driller_hint = 10000;
        driller_x = 0.5f;
        driller_request = 0;
        driller_time = DRILLER_STEPS;
        drill_combo = 0;
        driller_facing = FACING_LEFT;
        jump_timer = 0;
        drill_timer = 0;
        cue_lowpass(true);
        cue_sample(SAMPLE_SE28);
        play_mode = MODE_DRILLER;
    }
    if (driller_over) {
        driller_over = 0;
        play_mode = MODE_FALLING;
        cue_lowpass(muffled_play());   // a screen effect still running keeps the filter
        cue_sample(SAMPLE_SE29);
    }
}

void drill_fill(int32_t row, int32_t column, int32_t colour, int32_t& chain, int32_t& count) {
    // Any cell of the board may be drilled, rows 20 to 23 too (a driller standing on a stack
    // that reaches row 19 faces row 20); the spread upwards stops below row 20.
    if (row < 0 || row >= BOARD_ROWS || column < 0 || column >= BOARD_COLUMNS) return;
    if (board[row][column] != colour) return;
    // Each further cell is worth 10 % more; held below the top of the type on a huge area.
    const double grown = std::floor(static_cast<double>(chain) * 1.1);
    chain = grown < static_cast<double>(std::numeric_limits<int32_t>::max())
                ? static_cast<int32_t>(grown)
                : std::numeric_limits<int32_t>::max();
    board[row][column] = 0;
    cell_fade_value[row][column] = colour;
    cell_fade[row][column] = 1000;
    const uint64_t points = static_cast<uint64_t>(chain) * level;
    add_cell_popup(points < UINT32_MAX ? static_cast<uint32_t>(points) : UINT32_MAX,
                   static_cast<float>(row), static_cast<float>(column));
    ++count;
    if (row - 1 >= 0) drill_fill(row - 1, column, colour, chain, count);
    if (row + 1 < VISIBLE_ROWS) drill_fill(row + 1, column, colour, chain, count);
    if (column - 1 >= 0) drill_fill(row, column - 1, colour, chain, count);
    if (column + 1 < BOARD_COLUMNS) drill_fill(row, column + 1, colour, chain, count);
}

// The step sound plays on its own channel, only when that is quiet, and only with ground
// under the feet (row 0 or a block in the row below).
static void step_sound() {
    if (channel_playing(step_channel)) return;
    const int32_t feet_row = row_of(driller_y);
    if (feet_row == 0 || occupied(static_cast<int32_t>(20.0 * driller_y - 1.1), column_of(driller_x))) {
        step_channel = cue_sample(SAMPLE_SE30);
    }
}

static void walk(float& x, int32_t direction) {
    step_sound();
    x += static_cast<float>(direction) * WALK_STEP;
    if (jump_timer > 0) x += static_cast<float>(direction) * WALK_STEP;
    const int32_t facing = direction < 0 ? FACING_LEFT : FACING_RIGHT;
    if (driller_facing == facing) driller_walking = 1;
    driller_x = x;
    driller_facing = facing;
}

// The drill removes the same-colour area of the cell it faces; facing a wall or the floor
// it only runs its animation.
static void drill(int32_t row, int32_t column) {
    int32_t target_row = -1;
    int32_t target_column = -1;
    if (driller_facing == FACING_LEFT && column > 0) {
        target_row = row;
        target_column = static_cast<int32_t>(10.0 * driller_x - 0.4);
    } else if (driller_facing == FACING_RIGHT && column < BOARD_COLUMNS - 1) {
        target_row = row;
        target_column = static_cast<int32_t>(10.0 * driller_x + 0.4);
    } else if (driller_facing == FACING_DOWN && row > 0) {
        target_row = static_cast<int32_t>(20.0 * driller_y - 0.1);
        target_column = column;
    }
    const int32_t v = board_cell(target_row, target_column, 0);   // nothing to drill outside
    if (v != 0) {
        int32_t chain = DRILL_CHAIN_START;
        int32_t count = 0;
        drill_fill(target_row, target_column, v, chain, count);
        if (count > 0) drill_combo = count;
        play_line_sound(std::pow(static_cast<double>(cell_fade_value[target_row][target_column]), 0.25));
        cue_sample(SAMPLE_SEV19);
    }
    driller_facing += DRILLING;
    drill_timer = DRILL_STEPS;
}

// A run of blocks above a drilled hole drops one row each time the hole's fade passes
// 41 m + 1; at most one move per column and step.
static void fall_into_holes() {
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
            if (cell_fade[r][c] % HOLE_FALL_PERIOD != 1 || board[r][c] != 0 || board[r + 1][c] == 0) continue;
            int32_t i = r;
            while (i < BOARD_ROWS - 1 && board[i + 1][c] != 0) {
                board[i][c] = board[i + 1][c];
                ++i;
            }
            board[i][c] = 0;
            break;
        }
    }
}

void driller_step() {
    --driller_time;
    if (driller_time == 0) {
        driller_over = 1;
        return;
    }
    if (driller_time <= DRILLER_STILL_STEPS) return;   // the last steps are without control

    if ((screen_time & 128u) != 0) driller_walking = 0;
    const float x0 = driller_x;
    const float y0 = driller_y;
    float x = driller_x;
    if (action_flags[ACTION_LEFT]) walk(x, -1);
    if (action_flags[ACTION_RIGHT]) walk(x, +1);
    if (action_flags[ACTION_DROP]) driller_facing = FACING_DOWN;

    float y = driller_y - DRILLER_FALL;
    driller_y = y;

    if (action_flags[ACTION_ROTATE_L] && jump_timer == 0) {
        const bool stands = y <= 0.0f || occupied(row_of(y), column_of(x));
        if (stands) {
            jump_timer = occupied(static_cast<int32_t>(20.0 * y + 1.1), column_of(x)) ? SHORT_JUMP_STEPS
                                                                                          : JUMP_STEPS;
            cue_sample(SAMPLE_SEV8);
        }
    }
    if (jump_timer > 0) {
        y = static_cast<float>(y + (1.0 - std::cos(jump_timer * JUMP_PHASE)) * JUMP_LIFT);
        driller_y = y;
        --jump_timer;
    }

    // Vertical check: no sinking through the floor, no rising past row 19, no entering a block.
    if (y <= 0.0f || row_of(y) >= VISIBLE_ROWS || occupied(row_of(y), column_of(x)) ||
        occupied(row_of(y), column_of(x0))) {
        driller_y = y0;
    }
    const int32_t row = row_of(driller_y);
    // Horizontal check: the walls and a block beside the driller stop it.
    if (x <= 0.0f || column_of(x) >= BOARD_COLUMNS || occupied(row, column_of(x))) driller_x = x0;
    const int32_t column = column_of(driller_x);

    if (action_flags[ACTION_ROTATE_R] && drill_timer == 0 && jump_timer == 0) drill(row, column);
    if (drill_timer > 0) {
        --drill_timer;
        // Clears the flag only while it is set: a turn during the drill already replaced it.
        if (drill_timer == 0 && driller_facing >= DRILLING) driller_facing -= DRILLING;
    }
    fall_into_holes();
    if (occupied(row, column)) driller_time = DRILLER_STILL_STEPS;   // buried: ends 500 steps later
}
