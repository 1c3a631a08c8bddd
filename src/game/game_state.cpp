// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_state.cpp: the storage of the game state, the collision test and the score
// pop-ups with their digit particles.
#include "game/game_state.h"

#include "base/random.h"

int32_t board[BOARD_ROWS][BOARD_COLUMNS];
int32_t cell_fade[BOARD_ROWS][BOARD_COLUMNS];
int32_t cell_fade_value[BOARD_ROWS][BOARD_COLUMNS];

int32_t piece_grid[4][4];
int32_t piece_row = SPAWN_ROW;
int32_t piece_column = SPAWN_COLUMN;
int32_t piece_type;
int32_t next_type;
int32_t second_type;
int32_t rotation_state;
int32_t fall_delay;
int32_t fall_speed = 10;
int32_t lock_counter;
int32_t slide_offset;
int32_t turn_offset;
int32_t blocked_flash;
int32_t spawn_timer;
uint8_t hard_drop_request;
uint32_t last_special_time = NO_PRESS_TIME;
uint32_t last_drop_time = NO_PRESS_TIME;

uint32_t score;
uint32_t level = 1;
uint32_t level_count = 40;
int32_t lines_to_go = 2;
uint32_t lines_total;
uint32_t pieces_locked = 1;
int32_t power_bar;
uint8_t special_request;
uint8_t rescue_available = 1;
uint8_t driller_request;

uint32_t popup_timer[POPUP_SLOTS];
uint32_t popup_value[POPUP_SLOTS];
uint32_t popup_index;
ScoreParticle particles[PARTICLE_SLOTS];
uint32_t particle_index;
uint64_t particle_clock;

int32_t level_freeze;
int32_t bar_full_hint;
int32_t driller_hint;
int32_t all_clear_timer;
int32_t quadro_timer;
int32_t effect_timer;
int32_t burst_timer;
int32_t burst_column;
int32_t burst_row;
int32_t column_blast_timer;
int32_t column_blast_column;
int32_t column_blast_row;
int32_t shot_timer[BOARD_COLUMNS];
int32_t shot_row[BOARD_COLUMNS];
int32_t board_flip;

int32_t play_mode;

int32_t ball_time;
float ball_x;
float ball_y;
float ball_dx;
float ball_dy;
float paddle_x;
int32_t ball_combo;
uint8_t ball_over;

int32_t driller_time;
uint8_t driller_over;
float driller_x;
float driller_y;
uint8_t driller_walking;
int32_t jump_timer;
int32_t driller_facing;
int32_t drill_timer;
int32_t drill_combo;

uint8_t action_flags[ACTION_COUNT];
int32_t joy_hold[ACTION_COUNT];
int32_t pause_selection;

int32_t render_stage;
char entry_name[4] = {' ', ' ', ' ', '\0'};
uint32_t name_cursor;
int32_t powerbar_channel = -1;
int32_t line_channel = -1;
int32_t bounce_channel = -1;

bool fits(const int32_t grid[4][4], int32_t row, int32_t column) {
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t j = 0; j < 4; ++j) {
            if (grid[k][j] == 0) continue;
            const int32_t r = row + k;
            const int32_t c = column + j;
            if (r < 0 || c < 0 || c >= BOARD_COLUMNS) return false;
            // A piece never rises above its spawn rows; were it asked to, the cell above the
            // array is no place to stand.
            if (r >= BOARD_ROWS) return false;
            if (board[r][c] != 0) return false;
        }
    }
    return true;
}

void book_points(uint32_t points) {
    score = points > UINT32_MAX - score ? UINT32_MAX : score + points;
}

void add_score_popup(uint32_t points, float base_x, float base_y) {
    // Whatever the slot still held is booked now, so a wrapped ring never loses points.
    book_points(popup_value[popup_index]);
    popup_value[popup_index] = points;
    if (points < 100) {
        // Small points: no particles; the slot is booked within two steps or by the next
        // pop-up that reuses it, and the index stays.
        popup_timer[popup_index] = 1;
        return;
    }
    popup_timer[popup_index] = POPUP_STEPS;
    popup_index = (popup_index + 1) % POPUP_SLOTS;

    int32_t digits = 0;
    for (uint32_t rest = points; rest != 0; rest /= 10) ++digits;
    int32_t cursor = 2 * digits;
    // Least significant digit first, glyph rows from the bottom; one rand() per particle.
    for (uint32_t rest = points; rest != 0; rest /= 10) {
        const int32_t digit = static_cast<int32_t>(rest % 10);
        for (int32_t g = 0; g < DIGIT_ROWS; ++g) {
            for (int32_t j = 0; j < DIGIT_COLUMNS; ++j) {
                if (digit_font[digit][(DIGIT_ROWS - 1 - g) * DIGIT_COLUMNS + j] == 0) continue;
                ScoreParticle& p = particles[particle_index];
                p.x = static_cast<float>(j + cursor) / 60.0f + base_x;
                p.y = static_cast<float>(g) / 60.0f + base_y;
                p.birth = particle_clock;
                p.life = PARTICLE_LIFE + static_cast<uint32_t>(next_random() % 128);
                particle_index = (particle_index + 1) % PARTICLE_SLOTS;
            }
        }
        cursor -= 4;
    }
}
