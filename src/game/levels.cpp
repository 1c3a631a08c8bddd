// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/levels.cpp: a new game, level progress with its pictures, speeds and tracks, the
// completion of a game, and the ten-second fade that ends every game.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "game/game.h"
#include "game/game_local.h"
#include "base/random.h"
#include "base/screen_state.h"

constexpr int32_t LEVEL_FREEZE_STEPS = 1500;

static int32_t deal_shape() { return (next_random() / 64) % SHAPE_COUNT; }

static void reset_game_fields() {
    std::memset(board, 0, sizeof board);
    std::memset(cell_fade, 0, sizeof cell_fade);   // cell_fade_value keeps what it held

    piece_row = SPAWN_ROW;
    piece_column = SPAWN_COLUMN;
    rotation_state = 0;
    fall_delay = 0;
    fall_speed = 10;
    lock_counter = 0;
    slide_offset = 0;
    turn_offset = 0;
    blocked_flash = 0;
    spawn_timer = 0;
    hard_drop_request = 0;
    last_special_time = NO_PRESS_TIME;
    last_drop_time = NO_PRESS_TIME;

    score = 0;
    level = 1;
    lines_to_go = 2;
    lines_total = 0;
    pieces_locked = 1;
    power_bar = 0;
    special_request = 0;
    rescue_available = 1;
    driller_request = 0;

    level_freeze = 0;
    end_fade.store(0);
    bar_full_hint = 0;
    driller_hint = 0;
    all_clear_timer = 0;
    quadro_timer = 0;
    effect_timer = 0;
    burst_timer = 0;
    burst_column = 0;
    burst_row = 0;
    column_blast_timer = 0;
    column_blast_column = 0;
    column_blast_row = 0;
    std::fill(std::begin(shot_timer), std::end(shot_timer), 0);
    std::fill(std::begin(shot_row), std::end(shot_row), 0);
    board_flip = 0;
    play_mode = MODE_FALLING;

    ball_time = 0;
    ball_x = ball_y = ball_dx = ball_dy = paddle_x = 0.0f;
    ball_combo = 0;
    ball_over = 0;

    driller_time = 0;
    driller_over = 0;
    driller_x = driller_y = 0.0f;
    driller_walking = 0;
    jump_timer = 0;
    driller_facing = 0;
    drill_timer = 0;
    drill_combo = 0;

    std::fill(std::begin(action_flags), std::end(action_flags), uint8_t{0});
    pause_selection = 0;
    render_stage = 0;
    std::memcpy(entry_name, "   ", 4);
    name_cursor = 0;
}

void (*game_start_observer)(uint32_t random_before_deal) = nullptr;
void (*game_end_observer)() = nullptr;

void new_game() {
    const uint32_t random_before_deal = random_state;
    reset_game_fields();
    // The deal order is a fixed fact of the game: the piece, then the two previews.
    piece_type = deal_shape();
    std::memcpy(piece_grid, PIECE_SHAPES[piece_type], sizeof piece_grid);
    next_type = deal_shape();
    second_type = deal_shape();

    std::fill(std::begin(popup_timer), std::end(popup_timer), 0u);
    std::fill(std::begin(popup_value), std::end(popup_value), 0u);
    popup_index = 0;
    std::memset(particles, 0, sizeof particles);
    particle_index = 0;

    if (load_level_image_hook) load_level_image_hook(1);
    stop_intro_music();
    cue_track(1);
    if (game_start_observer) game_start_observer(random_before_deal);
}

// Tracks 1..20 in order over the game's length: one per 2, 3 or 4 levels.
static int32_t track_request(uint32_t new_level) {
    if (level_count == 40) return new_level % 2 == 1 ? static_cast<int32_t>(new_level / 2 + 1) : 0;
    if (level_count == 60) return new_level % 3 == 1 ? static_cast<int32_t>(new_level / 3 + 1) : 0;
    return new_level % 4 == 1 ? static_cast<int32_t>(new_level / 4 + 1) : 0;
}

static void complete_game() {
    end_fade.store(GAME_OVER_FADE_STEPS);
    uint32_t bonus = 50000000;
    uint32_t marker = LEVEL_MARKER_80;
    if (level_count == 40) {
        levels_unlocked = std::max(levels_unlocked, 60u);
        bonus = 10000000;
        marker = LEVEL_MARKER_40;
    } else if (level_count == 60) {
        levels_unlocked = 80;
        bonus = 25000000;
        marker = LEVEL_MARKER_60;
    }
    add_score_popup(bonus, COMPLETION_BONUS_X, COMPLETION_BONUS_Y);
    level = marker;
}

bool level_progress(int32_t lines) {
    lines_to_go -= lines;   // lines beyond the need are not carried over
    if (lines_to_go >= 1) return false;
    cue_sample(SAMPLE_LEVELUP);
    ++level;
    if (level == level_count) {   // the last level is reached, not played
        complete_game();
        return true;
    }
    level_freeze = LEVEL_FREEZE_STEPS;
    if (load_level_image_hook) load_level_image_hook(static_cast<int32_t>(level));
    if (level % 10 == 0) {
        fall_speed -= 8;
    } else {
        fall_speed += 2;
    }
    lines_to_go = static_cast<int32_t>(std::sqrt(5.0 * level));
    const int32_t track = track_request(level);
    if (track != 0) {
        cue_track(track);
        // The new sample set replaced the hum of a full bar that waits to be fired: its own
        // hum goes on (unless the music choice kept the old set, whose hum still plays).
        if (power_bar >= POWER_FULL && !channel_playing(powerbar_channel)) start_powerbar_loop();
    }
    if (power_bar >= 17 && power_bar <= 19) {
        bar_full_hint = 5000;
        start_powerbar_loop();
    }
    power_bar = std::min(power_bar + 3, POWER_FULL);
    return false;
}

// The music fades from its set volume to silence over the fade; then the score table.
void end_fade_step() {
    const int32_t fade = end_fade.load();
    cue_music_volume(music_channel,
                         static_cast<int32_t>(settings.music_volume * static_cast<double>(fade) * 0.0001));
    end_fade.store(fade - 1);
    if (fade - 1 != 0) return;
    if (game_end_observer) game_end_observer();
    if (channel_playing(music_channel)) close_game_music();
    if (channel_playing(powerbar_channel)) cue_loop_mode(powerbar_channel, 1);
    change_screen_keep_clock(SCREEN_SCORES);
    cue_lowpass(false);   // a ball play or screen effect cut short must not muffle the menus
    cue_static(false);
}
