// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/line_clears.cpp: the scan line that makes special blocks, line clears with the
// effects of the special blocks, the all clear, the effect timers, line score and power.
#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "game/game_local.h"
#include "base/random.h"
#include "base/screen_state.h"

// The line passes over rows 0..20 once every 50000 ms of screen time, 125 ms per row, and
// gives every occupied cell under it a 1 in 512 chance per step to change its value.
uint32_t scan_rows_at(float time) {
    const double t = std::fmod(static_cast<double>(time) * 0.0004, 20.0) - 0.5;
    uint32_t rows = 0;
    for (int32_t l = 0; l < CROWD_ROWS; ++l) {
        if (l * 0.05 < t && t < (l + 1) * 0.05) rows |= 1u << l;
    }
    return rows;
}

void scan_line_step() {
    const uint32_t rows = scan_rows_at(screen_time_f);
    if (rows == 0) return;
    for (int32_t l = 0; l < CROWD_ROWS; ++l) {
        if ((rows & (1u << l)) == 0) continue;
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if (board[l][c] == 0) continue;
            if ((next_random() & 511) != 511) continue;
            board[l][c] = ((next_random() / 64) % 15) / 2 + 1;
            if (board[l][c] == CELL_BURST) {
                const int32_t kind = next_random() % 5;
                const int32_t s = kind < 3 ? next_random() % 5 : 3;
                board[l][c] = CELL_BURST + s;
            }
        }
    }
}

static bool row_full(int32_t r) {
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        if (board[r][c] == 0) return false;
    }
    return true;
}

// A cross of 13 cells: rows r-2..r+2, columns c-1..c+1 without the four outer corners of
// rows r+-2; cells below row 0 or beside the board are not there to remove.
static void burst(int32_t r, int32_t c) {
    cue_sample(SAMPLE_SEV19);
    burst_timer = 2000;
    burst_column = c;
    burst_row = r;
    for (int32_t i = -2; i <= 2; ++i) {
        for (int32_t j = -1; j <= 1; ++j) {
            if ((i == 2 || i == -2) && j != 0) continue;
            const int32_t rr = r + i;
            const int32_t cc = c + j;
            if (rr < 0 || rr >= BOARD_ROWS || cc < 0 || cc >= BOARD_COLUMNS) continue;
            remove_cell(rr, cc);
        }
    }
}

// Removes the column from row 0 up to the block's own row; the holes stay.
static void column_blast(int32_t r, int32_t c) {
    cue_sample(SAMPLE_SE29);
    column_blast_timer = 2000;
    column_blast_column = c;
    column_blast_row = r;
    for (int32_t i = 0; i <= r; ++i) remove_cell(i, c);
}

// Aims at the top block of every column (rows 0..19, not the clearing row); an odd draw hits.
static void shots(int32_t r) {
    cue_sample(SAMPLE_SE28);
    for (int32_t k = 0; k < BOARD_COLUMNS; ++k) {
        int32_t top = -1;
        for (int32_t i = VISIBLE_ROWS - 1; i >= 0; --i) {
            if (i != r && board[i][k] != 0) {
                top = i;
                break;
            }
        }
        shot_row[k] = top;
        if (top >= 0 && (next_random() & 1) != 0) {
            shot_timer[k] = 2000;
            remove_cell(top, k);
        }
    }
}

// Removes full row r (now standing at r + already cleared): each cell's effect first, then its
// fade at the row's place on screen before this step's earlier clears moved it down.
static void clear_row(int32_t r, int32_t already_cleared) {
    const int32_t shown_row = r + already_cleared;
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        switch (board[r][c]) {
        case CELL_BURST: burst(r, c); break;
        case CELL_COLUMN_BLAST: column_blast(r, c); break;
        case CELL_SHOTS: shots(r); break;
        case CELL_SCREEN_EFFECT:
            cue_lowpass(true);
            effect_timer = 15000;
            break;
        default: break;
        }
        if (shown_row < BOARD_ROWS) {
            cell_fade[shown_row][c] = 1000;
            cell_fade_value[shown_row][c] = board[r][c];
        }
    }
}

static void move_rows_down(int32_t r) {
    for (int32_t i = r; i < BOARD_ROWS - 1; ++i) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) board[i][c] = board[i + 1][c];
    }
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) board[BOARD_ROWS - 1][c] = 0;
}

static void count_down_clear_timers() {
    if (all_clear_timer != 0) --all_clear_timer;
    if (quadro_timer != 0) --quadro_timer;
    if (burst_timer != 0) --burst_timer;
    if (column_blast_timer != 0) --column_blast_timer;
    for (int32_t& t : shot_timer) {
        if (t != 0) --t;
    }
    if (effect_timer != 0) {
        --effect_timer;
        if (effect_timer == 0) cue_lowpass(muffled_play());   // ball or driller play keeps it
    }
}

// in:  rows 0..23 as the mode step left them
// out: full rows of 0..19 removed (rows above moved down), points and power booked;
//      returns n, the lines cleared in this step
int32_t clear_lines_step() {
    int32_t n = 0;
    for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
        while (row_full(r)) {
            clear_row(r, n);
            ++n;
            if (n < 4) play_line_sound(std::sqrt(static_cast<double>(n)));
            move_rows_down(r);
        }
    }
    if (n > 0 && visible_rows_empty()) {
        rescue_available = 1;
        add_score_popup(level * 100000, ALL_CLEAR_X, ALL_CLEAR_Y);
        all_clear_timer = 8000;
    }
    count_down_clear_timers();

    const uint32_t lines = static_cast<uint32_t>(n);
    lines_total += lines;
    const bool bar_was_short = power_bar < POWER_FULL;
    // Runs every step: with no line it books at once what a small pop-up left in the slot.
    add_score_popup(lines * lines * 1000 * level, LINE_SCORE_X, LINE_SCORE_Y);
    if (n == 4) {
        quadro_timer = 3000;
        cue_variant(FAMILY_QUADRO);
        add_score_popup(lines * lines * 2000 * level, QUADRO_BONUS_X, QUADRO_BONUS_Y);
    }
    if (n == 4) {
        power_bar += 10;
    } else if (n == 3) {
        power_bar += 5;
    } else if (n == 2) {
        power_bar += 2;
    }
    power_bar = std::min(power_bar, POWER_FULL);
    if (bar_was_short && power_bar == POWER_FULL) {
        bar_full_hint = 5000;
        start_powerbar_loop();
    }
    return n;
}
