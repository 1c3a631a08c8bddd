// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/ball_play.cpp: firing the special, the board's turn-over, and ball play: the ball
// with its bounces, speed-ups and limits, the paddle, block hits and combo points.
#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "game/game_local.h"
#include "base/screen_state.h"

constexpr float BALL_START_X = 0.5f;
constexpr float BALL_START_Y = 0.89f;
constexpr float BALL_START_DX = 0.0002666f;
constexpr float BALL_START_DY = -0.0003666f;
constexpr float PADDLE_START = 0.4f;
constexpr float PADDLE_STEP = 0.05f;
constexpr float PADDLE_END_ZONE = 0.05f;
constexpr double SPEED_UP_ACROSS = 1.025;
constexpr double SPEED_UP_UP_DOWN = 1.0251;
constexpr int32_t FLOOR_ROW = 19;
constexpr int32_t POST_ROW = 18;

void fire_special() {
    // Unsigned difference: "no press" (2147483647) reads as long ago.
    if (action_flags[ACTION_SPECIAL] && screen_time - last_drop_time > 500u &&
        power_bar >= POWER_FULL) {
        cue_loop_mode(powerbar_channel, 1);   // the looping bar sound ends its pass
        power_bar = 0;
        special_request = 1;
    }
}

static void start_ball_play() {
    ball_time = BALL_FLOOR_STEPS;
    // The floor and the posts overwrite whatever the cells held.
    for (int32_t c = 1; c <= 8; ++c) board[FLOOR_ROW][c] = 4;
    board[FLOOR_ROW][0] = 0;
    board[FLOOR_ROW][BOARD_COLUMNS - 1] = 0;
    board[POST_ROW][0] = 1;
    board[POST_ROW][BOARD_COLUMNS - 1] = 1;
    board_flip = -1;
    ball_combo = 0;
    special_request = 0;
    cue_lowpass(true);
    cue_sample(SAMPLE_SE28);
    ball_x = BALL_START_X;
    ball_y = BALL_START_Y;
    ball_dx = BALL_START_DX;
    ball_dy = BALL_START_DY;
    paddle_x = PADDLE_START;
    play_mode = MODE_BALL;
}

static void end_ball_play() {
    board_flip = FLIP_BACK_START;
    for (int32_t c = 1; c <= 8; ++c) board[FLOOR_ROW][c] = 0;
    board[POST_ROW][0] = 0;
    board[POST_ROW][BOARD_COLUMNS - 1] = 0;
    ball_over = 0;
    play_mode = MODE_FALLING;   // the falling piece goes on from where it was
    cue_lowpass(muffled_play());   // a screen effect still running keeps the filter
    cue_sample(SAMPLE_SE29);
}

void ball_mode_changes() {
    if (board_flip != 0 && board_flip != FLIP_TURNED && board_flip != -FLIP_TURNED) {
        --board_flip;   // turning over (-1 -> -1000) or back (999 -> 0)
        return;
    }
    // A special still waiting when driller play began waits for it to end rather than cut
    // it off.
    if (special_request && play_mode == MODE_FALLING) start_ball_play();
    if (ball_over) end_ball_play();
}

// Pitch rises with the ball's speed: f is 22050 for a wall, 44100 the paddle, 11025 a block.
static void bounce_sound(double f) {
    bounce_channel = cue_sample(SAMPLE_SE40);
    const double speed = std::fabs(static_cast<double>(ball_dx)) + std::fabs(static_cast<double>(ball_dy));
    cue_frequency(bounce_channel, static_cast<int32_t>(std::sqrt(speed * 15000.0) * f));
}

static float sped_up(float d, double factor) { return static_cast<float>(-static_cast<double>(d) * factor); }

// When the floor time runs out the floor and the posts fade away (two fade lengths).
static void remove_floor() {
    for (int32_t c = 1; c <= 8; ++c) {
        remove_cell(FLOOR_ROW, c);
        if (c % 2 == 1) cell_fade[FLOOR_ROW][c] = 800;
    }
    remove_cell(POST_ROW, 0);
    remove_cell(POST_ROW, BOARD_COLUMNS - 1);
}

static void hit_block(float x0) {
    const int32_t row = static_cast<int32_t>(20.0f * ball_y);
    const int32_t column = std::min(static_cast<int32_t>(10.0f * ball_x), BOARD_COLUMNS - 1);
    const int32_t v = board_cell(row, column, 0);   // outside the board there is nothing to hit
    if (v == 0) return;
    // Same half-column as before the move: the ball came from above or below.
    if (static_cast<int32_t>(20.0f * ball_x) == static_cast<int32_t>(20.0f * x0)) {
        ball_dy = sped_up(ball_dy, SPEED_UP_UP_DOWN);
    } else {
        ball_dx = sped_up(ball_dx, SPEED_UP_ACROSS);
    }
    remove_cell(row, column);
    ++ball_combo;
    add_cell_popup(static_cast<uint32_t>(ball_combo) * 500 * level, 20.0f * ball_y, 10.0f * ball_x);
    bounce_sound(11025.0);
    play_line_sound(std::pow(static_cast<double>(v), 0.25));   // each colour its own pitch
    if (visible_rows_empty()) {
        add_score_popup(level * 100000, ALL_CLEAR_X, ALL_CLEAR_Y);
        rescue_available = 1;
        all_clear_timer = 8000;
        ball_over = 1;
    }
}

void ball_step() {
    --ball_time;   // decides only when the floor goes; counts on below 0
    if (ball_time == 0) remove_floor();
    const float x0 = ball_x;
    // Nothing moves while the board is still turning over.
    if (board_flip == FLIP_TURNED || board_flip == -FLIP_TURNED) {
        if (action_flags[ACTION_LEFT] && paddle_x > 0.0f) paddle_x -= PADDLE_STEP;
        if (action_flags[ACTION_RIGHT] && paddle_x < PADDLE_MAX) paddle_x += PADDLE_STEP;
        ball_x += ball_dx;
        ball_y += ball_dy;
    }
    if (ball_x < 0.0f) {
        bounce_sound(22050.0);
        ball_dx = sped_up(ball_dx, SPEED_UP_ACROSS);
        ball_x = -ball_x;
    }
    if (ball_x >= 1.0f) {
        bounce_sound(22050.0);
        ball_x = 2.0f - ball_x;
        ball_dx = sped_up(ball_dx, SPEED_UP_ACROSS);
    }
    if (ball_y < 0.0f) {
        bounce_sound(22050.0);
        ball_dy = sped_up(ball_dy, SPEED_UP_UP_DOWN);
        ball_y = -ball_y;
    }
    if (ball_y > 0.9f && ball_y < 0.925f && ball_x > paddle_x && ball_x < paddle_x + PADDLE_LENGTH) {
        bounce_sound(44100.0);
        ball_combo = 0;
        ball_dy = sped_up(ball_dy, SPEED_UP_UP_DOWN);
        // An end of the paddle sends the ball back towards its own side.
        if ((ball_x < paddle_x + PADDLE_END_ZONE && ball_dx > 0.0f) ||
            (ball_x > paddle_x + PADDLE_LENGTH - PADDLE_END_ZONE && ball_dx < 0.0f)) {
            ball_dx = sped_up(ball_dx, SPEED_UP_UP_DOWN);
        }
        ball_y = 1.8f - ball_y;
    }
    if (ball_y >= 1.0f) ball_over = 1;   // past the paddle: ends in this step's mode changes
    ball_dx = std::clamp(ball_dx, -BALL_SPEED_LIMIT, BALL_SPEED_LIMIT);
    ball_dy = std::clamp(ball_dy, -BALL_SPEED_LIMIT, BALL_SPEED_LIMIT);
    hit_block(x0);
}
