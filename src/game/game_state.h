// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_state.h: every field of a running game. Written only by src/game (the frontend
// writes level_count and the name entry, the frame driver render_stage and the action flags'
// clearing); renderers, the HUD and the overlays read it. Timers count game steps, and one step
// is one millisecond of play. new_game (game.h) sets every field to its new-game value.
#pragma once
#include <cstdint>

#include "audio/game_audio.h"    // static_level and end_fade: atomics the mixing thread reads
#include "base/settings.h"   // ACTION_COUNT, the bindings

// ---- the board ---------------------------------------------------------------------------
constexpr int32_t BOARD_COLUMNS = 10;
constexpr int32_t BOARD_ROWS = 24;       // rows 20..23 hold a newly spawned piece
constexpr int32_t VISIBLE_ROWS = 20;     // the playing field proper: line tests, all clear, fades
constexpr int32_t CROWD_ROWS = 21;       // rows 0..20: crowding measures and the scan line

// Cell values: 0 empty, 1..7 the colours of the shapes, 8..12 special blocks.
constexpr int32_t CELL_BURST = 8;
constexpr int32_t CELL_COLUMN_BLAST = 9;
constexpr int32_t CELL_SHOTS = 10;
constexpr int32_t CELL_SCREEN_EFFECT = 11;
constexpr int32_t CELL_PLAIN_SPECIAL = 12;
constexpr int32_t CELL_MAX = 12;

// Row 0 is the bottom row, column 0 the left column.
extern int32_t board[BOARD_ROWS][BOARD_COLUMNS];
// Steps left of a removed cell's fade: 1000 when removed (800 for half the ball floor); lowered
// each step, rows 0..19 only. Driller play lets blocks fall into holes by it.
extern int32_t cell_fade[BOARD_ROWS][BOARD_COLUMNS];
extern int32_t cell_fade_value[BOARD_ROWS][BOARD_COLUMNS];   // what the cell held; not cleared

// Screen place (unit square) of board cell (row, column); the ball and drill pass fractions.
constexpr float CELL_X0 = 0.3375f;
constexpr float CELL_DX = 0.03625f;
constexpr float CELL_Y0 = 0.04f;
constexpr float CELL_DY = 0.048f;
inline float cell_screen_x(float column) { return CELL_X0 + CELL_DX * column; }
inline float cell_screen_y(float row) { return CELL_Y0 + CELL_DY * row; }

// The one bounds-checked read of the board, for places computed from floats: a cell outside
// the array reads as `outside` (a wall or the floor: pass a non-zero value; nothing to drill: 0).
inline int32_t board_cell(int32_t row, int32_t column, int32_t outside) {
    if (row < 0 || row >= BOARD_ROWS || column < 0 || column >= BOARD_COLUMNS) return outside;
    return board[row][column];
}

// ---- the falling piece -------------------------------------------------------------------
constexpr int32_t SPAWN_ROW = 20;
constexpr int32_t SPAWN_COLUMN = 3;
constexpr int32_t FALL_DELAY_PER_ROW = 7499;   // gravity accumulator added per row fallen
constexpr int32_t LOCK_ITERATIONS = 1000;      // resting iterations before the lock
constexpr int32_t DROP_ITERATIONS = 400;       // a Drop press
constexpr int32_t HARD_DROP_ITERATIONS = 1000000;
constexpr int32_t DROP_ROW_LIMIT = 18;         // Drop and hard drop act only below this row
constexpr int32_t SLIDE_START = 999;           // eased 27 per step
constexpr int32_t SLIDE_EASE = 27;
constexpr int32_t TURN_START = 999;            // eased 9 per step
constexpr int32_t TURN_EASE = 9;
constexpr int32_t BLOCKED_FLASH_STEPS = 199;
constexpr int32_t SPAWN_STEPS = 1000;
constexpr uint32_t NO_PRESS_TIME = 2147483647u; // last_*_time when there was no press
constexpr int32_t SHAPE_COUNT = 7;

// Seven 4 x 4 grids, grid row 0 (the lowest) first; the colour of shape t is t + 1.
inline constexpr int32_t PIECE_SHAPES[SHAPE_COUNT][4][4] = {
    {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}},
    {{0, 0, 0, 0}, {0, 2, 2, 0}, {0, 0, 2, 2}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 3, 3}, {0, 3, 3, 0}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 4, 4, 0}, {0, 4, 4, 0}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 5, 5, 5}, {0, 0, 5, 0}},
    {{0, 0, 0, 0}, {0, 0, 6, 0}, {0, 0, 6, 0}, {0, 6, 6, 0}},
    {{0, 0, 0, 0}, {0, 0, 7, 0}, {0, 0, 7, 0}, {0, 0, 7, 7}},
};

extern int32_t piece_grid[4][4];    // grid row k lies on board row piece_row + k, column j on piece_column + j
extern int32_t piece_row;           // board row of grid row 0; 20 at a spawn
extern int32_t piece_column;        // board column of grid column 0; 3 at a spawn
extern int32_t piece_type;          // 0..6
extern int32_t next_type;           // the two previews
extern int32_t second_type;
extern int32_t rotation_state;      // quarter turns made, 0..3
extern int32_t fall_delay;          // gravity accumulator
extern int32_t fall_speed;          // taken off fall_delay per gravity iteration; 10 at level 1
extern int32_t lock_counter;        // resting iterations, 0..1000
extern int32_t slide_offset;        // +999 after a move left, -999 after a move right, eased to 0
extern int32_t turn_offset;         // +999 after a left turn, -999 after a right turn, eased to 0
extern int32_t blocked_flash;       // steps left of the refused-turn flash
extern int32_t spawn_timer;         // steps left of the new-piece animation
extern uint8_t hard_drop_request;   // set by the frame driver (Drop and Special within 500 ms)
extern uint32_t last_special_time;  // screen_time of the latest press, or NO_PRESS_TIME
extern uint32_t last_drop_time;

// ---- score, progress and power -----------------------------------------------------------
constexpr uint32_t LEVEL_MARKER_40 = 65533;   // level after a completed game of 40, 60, 80 levels
constexpr uint32_t LEVEL_MARKER_60 = 65534;
constexpr uint32_t LEVEL_MARKER_80 = 65535;
constexpr int32_t POWER_FULL = 20;

extern uint32_t score;              // booked points; pop-ups feed it
extern uint32_t level;              // from 1, or a completion marker
extern uint32_t level_count;        // 40, 60 or 80: written by the menu before a game, initial 40
extern int32_t lines_to_go;         // lines still needed for the next level
extern uint32_t lines_total;
extern uint32_t pieces_locked;      // 1 at a new game
extern int32_t power_bar;           // 0..20, full at 20
extern uint8_t special_request;     // the special was fired; starts ball play
extern uint8_t rescue_available;    // the driller rescue may still trigger
extern uint8_t driller_request;     // starts driller play
// static_level (float, cells of rows 0..20 above 84) and end_fade (steps of the end-of-game
// fade, 10000 at its start) are the std::atomics of audio/game_audio.h.

// ---- score pop-ups and their digit particles ---------------------------------------------
constexpr int32_t POPUP_SLOTS = 128;
constexpr int32_t PARTICLE_SLOTS = 1024;
constexpr int32_t POPUP_STEPS = 1000;
constexpr uint32_t PARTICLE_LIFE = 1000;    // plus rand() mod 128

struct ScoreParticle {
    float x;          // screen units
    float y;
    uint32_t life;    // steps, 1000..1127; alive while its age < life
    uint64_t birth;   // particle_clock when it was spawned
};

extern uint32_t popup_timer[POPUP_SLOTS];   // steps until the slot's points are booked
extern uint32_t popup_value[POPUP_SLOTS];   // points waiting in the slot
extern uint32_t popup_index;                // next slot, 0..127
extern ScoreParticle particles[PARTICLE_SLOTS];
extern uint32_t particle_index;             // next particle, 0..1023
// Steps in which particles aged: every step outside a level freeze. A particle's age is read
// from it instead of counting 1024 ages up in every step; 64 bits so it never wraps.
extern uint64_t particle_clock;

// Steps since the particle was spawned, held at its life once it has run out (alive while
// below its life).
inline uint32_t particle_age(const ScoreParticle& p) {
    const uint64_t age = particle_clock - p.birth;
    return age < p.life ? static_cast<uint32_t>(age) : p.life;
}

// Fixed pop-up places (screen units).
constexpr float LINE_SCORE_X = 0.44625f, LINE_SCORE_Y = 0.28f;
constexpr float QUADRO_BONUS_X = 0.44625f, QUADRO_BONUS_Y = 0.472f;
constexpr float ALL_CLEAR_X = 0.44625f, ALL_CLEAR_Y = 0.376f;
constexpr float COMPLETION_BONUS_X = 0.355625f, COMPLETION_BONUS_Y = 0.064f;

// The ten digit glyphs that the pop-ups and the digit meshes show: 5 rows of 3 cells each,
// rows stored top row first, 1 filled, 0 empty.
constexpr int32_t DIGIT_ROWS = 5;
constexpr int32_t DIGIT_COLUMNS = 3;
inline constexpr int32_t digit_font[10][DIGIT_ROWS * DIGIT_COLUMNS] = {
    {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1},   // 0
    {0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},   // 1
    {1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1},   // 2
    {1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1},   // 3
    {1, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1},   // 4
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1},   // 5
    {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},   // 6
    {1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 1},   // 7
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},   // 8
    {1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},   // 9
};

// ---- timers of messages and effects (steps; lowered by 1 while above 0) -------------------
extern int32_t level_freeze;        // 1500 at a level change; while > 0 the whole step is skipped
extern int32_t bar_full_hint;       // 5000 when the power bar becomes full
extern int32_t driller_hint;        // 10000 when driller play starts
extern int32_t all_clear_timer;     // 8000 when the board is emptied
extern int32_t quadro_timer;        // 3000 at four lines at once
extern int32_t effect_timer;        // 15000 when a screen-effect block is cleared; at 0 the low-pass goes off
extern int32_t burst_timer;         // 2000 when a burst block is cleared at (burst_row, burst_column)
extern int32_t burst_column;
extern int32_t burst_row;
extern int32_t column_blast_timer;  // 2000 when a column blast is cleared at that cell
extern int32_t column_blast_column;
extern int32_t column_blast_row;
extern int32_t shot_timer[BOARD_COLUMNS];   // 2000 for each column whose top block a shot removed
extern int32_t shot_row[BOARD_COLUMNS];     // the row aimed at per column, -1 for none
// 0 upright at rest; -1..-1000 turning over for ball play (at rest at -1000); 999..0 turning back.
// The renderers scale the board vertically by cos(board_flip * pi / 1000).
extern int32_t board_flip;
constexpr int32_t FLIP_TURNED = -1000;
constexpr int32_t FLIP_BACK_START = 999;

// ---- play modes --------------------------------------------------------------------------
constexpr int32_t MODE_FALLING = 0;
constexpr int32_t MODE_BALL = 1;
constexpr int32_t MODE_DRILLER = 2;
extern int32_t play_mode;

// ---- ball play ---------------------------------------------------------------------------
constexpr int32_t BALL_FLOOR_STEPS = 15000;
constexpr float PADDLE_LENGTH = 0.25f;
constexpr float PADDLE_MAX = 0.75f;
constexpr float BALL_SPEED_LIMIT = 0.01f;
extern int32_t ball_time;           // steps; 15000 at the start, the floor goes at 0, counts on below
extern float ball_x;                // 0..1 across the board: column = trunc(10 * ball_x)
extern float ball_y;                // 0..1 up the board: row = trunc(20 * ball_y)
extern float ball_dx;               // movement per step
extern float ball_dy;
extern float paddle_x;              // left end of the paddle, 0..0.75
extern int32_t ball_combo;          // blocks hit since the ball last touched the paddle
extern uint8_t ball_over;           // ends ball play in the same step's mode changes

// ---- driller play ------------------------------------------------------------------------
constexpr int32_t DRILLER_STEPS = 15000;
constexpr int32_t DRILLER_STILL_STEPS = 500;   // the last steps are without control
constexpr int32_t DRILLING = 4;                // added to driller_facing while the drill runs
constexpr int32_t FACING_LEFT = 0;
constexpr int32_t FACING_RIGHT = 1;
constexpr int32_t FACING_DOWN = 2;
constexpr int32_t DRILL_STEPS = 200;
constexpr int32_t DRILL_CHAIN_START = 500;
extern int32_t driller_time;        // steps; 15000 at the start
extern uint8_t driller_over;
extern float driller_x;             // 0..1 across: column = trunc(10 * driller_x)
extern float driller_y;             // height of the feet, 0..1: row = trunc(20 * driller_y)
extern uint8_t driller_walking;     // the walk animation runs
extern int32_t jump_timer;          // 1000 or 850 at a jump
extern int32_t driller_facing;      // FACING_*, plus DRILLING while the drill runs
extern int32_t drill_timer;         // 200 at a drill
extern int32_t drill_combo;         // cells removed by the latest drill that removed any

// ---- input -------------------------------------------------------------------------------
constexpr int32_t ACTION_LEFT = 0;
constexpr int32_t ACTION_RIGHT = 1;
constexpr int32_t ACTION_DROP = 2;
constexpr int32_t ACTION_ROTATE_L = 3;   // jump in driller play
constexpr int32_t ACTION_ROTATE_R = 4;   // drill in driller play
constexpr int32_t ACTION_SPECIAL = 5;
static_assert(ACTION_COUNT == 6, "six actions, six bindings");

// Binding encoding: bit 31 set = an ordinary key's character code / a joystick direction code
// (0 x < -500, 1 x > 500, 2 y < -500, 3 y > 500, 4 z < -500, 5 z > 500); clear = a GLUT
// special-key code / a joystick button mask.
constexpr uint32_t BINDING_KIND_BIT = 0x80000000u;
constexpr uint32_t BINDING_CODE_MASK = 0x7fffffffu;

extern uint8_t action_flags[ACTION_COUNT];   // set by the input callbacks, cleared after every step
extern int32_t joy_hold[ACTION_COUNT];       // polls in a row that each binding held (shared with the menu)
extern int32_t pause_selection;              // 0 "Resume", 1 " Quit"

// ---- neighbours' fields that a new game resets -------------------------------------------
// Defined in the game library so that it links on its own; their owners are named here.
extern int32_t render_stage;        // the frame driver's: stage drawn next, 0..5
extern char entry_name[4];          // the score table's name entry: three characters and a zero
extern uint32_t name_cursor;        // characters typed, 0..3
extern int32_t powerbar_channel;    // channel of the looping power-bar sound, -1 for none
extern int32_t line_channel;        // channel of the latest line sound, -1 for none
extern int32_t bounce_channel;      // channel of the latest ball bounce sound, -1 for none

// ---- helpers every rule uses -------------------------------------------------------------
// Whether the grid can stand with its row 0 on board row `row` and its column 0 on `column`:
// false for a filled grid cell below row 0, left of column 0, right of column 9, or on a
// non-zero board cell. There is no test against the top: a piece never rises above its spawn.
bool fits(const int32_t grid[4][4], int32_t row, int32_t column);

// Books points through the next pop-up slot (booking at once what the slot still held) and,
// for 100 points or more, spawns the digit particles at the base place (screen units).
// Draws one rand() per particle.
void add_score_popup(uint32_t points, float base_x, float base_y);
// Adds points to `score`, stopping at the largest score rather than wrapping round.
void book_points(uint32_t points);
