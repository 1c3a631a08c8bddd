// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_tick.cpp: the order of one game step, and the shared helpers of the rules.
#include <cmath>

#include "game/game.h"
#include "game/game_local.h"
#include "base/screen_state.h"

void (*load_level_image_hook)(int32_t level) = nullptr;

// Each slot counts down; a slot at 0 books what it holds (nothing, once booked).
static void count_down_popups() {
    for (int32_t i = 0; i < POPUP_SLOTS; ++i) {
        if (popup_timer[i] > 0) {
            --popup_timer[i];
        } else if (popup_value[i] != 0) {   // an idle slot holds nothing to book
            book_points(popup_value[i]);
            popup_value[i] = 0;
        }
    }
}

// Every particle is one step older: their ages are read from this clock.
static void age_particles() { ++particle_clock; }

static void count_down_hints() {
    if (bar_full_hint > 0) --bar_full_hint;
    if (driller_hint > 0) --driller_hint;
}

static void count_down_fades() {
    for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if (cell_fade[r][c] > 0) --cell_fade[r][c];
        }
    }
}

void game_tick() {
    if (level_freeze > 0) {   // the level change stands still: nothing moves, not even pop-ups
        --level_freeze;
        return;
    }
    count_down_popups();
    age_particles();
    if (end_fade.load() != 0) {
        end_fade_step();
        return;
    }
    count_down_hints();
    switch (play_mode) {
    case MODE_FALLING: falling_piece_step(); break;
    case MODE_BALL: ball_step(); break;
    case MODE_DRILLER: driller_step(); break;
    default: break;
    }
    // Ball play before driller play: the order is part of the rules.
    ball_mode_changes();
    driller_mode_changes();
    const int32_t lines = clear_lines_step();
    if (end_fade.load() == 0 && level_progress(lines)) return;   // the game is complete
    count_down_fades();
}

uint64_t clock_view(uint32_t time) {
    // The scan line's rows, the driller's walk (bit 7 of the clock), and the Special's test
    // against the latest Drop press.
    const uint64_t special_open = (time - last_drop_time > 500u) ? 1u : 0u;
    return static_cast<uint64_t>(scan_rows_at(static_cast<float>(time))) | (static_cast<uint64_t>(time & 128u) << 24) |
           (special_open << 40);
}

bool muffled_play() { return play_mode != MODE_FALLING || effect_timer > 0; }

void remove_cell(int32_t row, int32_t column) {
    cell_fade[row][column] = 1000;
    cell_fade_value[row][column] = board[row][column];
    board[row][column] = 0;
}

bool visible_rows_empty() {
    for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if (board[r][c] != 0) return false;
        }
    }
    return true;
}

void start_powerbar_loop() {
    powerbar_channel = cue_sample(SAMPLE_POWERBAR);
    cue_loop_mode(powerbar_channel, 4);
}

void play_line_sound(double factor) {
    line_channel = cue_variant(FAMILY_LINE);
    cue_frequency(line_channel, static_cast<int32_t>(factor * 22050.0));
}

void add_cell_popup(uint32_t points, float row, float column) {
    add_score_popup(points, cell_screen_x(column), cell_screen_y(row));
}
