// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_screen.h: the score-table screen: the ten best results, with the last
// game's result shown in its place while its name is typed.
#pragma once
#include <cstdint>

#include "frontend/score_rain.h"

// The four GLUT callbacks of SCREEN_SCORES.
void scores_display();
void scores_keyboard(unsigned char key, int x, int y);
void scores_special(int key, int x, int y);
void scores_joystick(unsigned int buttons, int x, int y, int z);

// Watches a kept replay: REPLAY_LAST (-1) or a place 0..9; false when there is none. The shell
// connects it (null in tests). Once the table is finished, keys 1..9 and 0 watch places 1..10
// and R the last game; a pad pushed right watches the last game.
extern bool (*watch_replay_hook)(int32_t slot);

// ---- the pieces of the screen, exposed for tests ------------------------------------------
constexpr int32_t NO_PLACE = -1;
// Name entry runs exactly while score beats the tenth entry.
bool name_entry_active();
// The first place whose score the result beats (an equal score goes below), or NO_PLACE.
int32_t insertion_place();
// Text of table row 0..9 as shown at screen time `time` (17 characters, 18 with the star).
void score_row_text(int32_t row, uint32_t time, char out[19]);
// Everything scores_display draws between the clock and the buffer swap.
void draw_scores_screen();
