// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/game_display.h: the display callback of the playing and paused screens.
#pragma once

// Advances the game one step per elapsed millisecond, then draws one of six picture stages.
void game_display();

// The steps of one call: returns false when they left the game screen. The joystick poll
// (force_joystick_poll of the screen clock) is replaceable so tests can count polls.
bool run_game_steps();
