// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/game_display.h: the display callback of the playing and paused screens.
#pragma once
#include <cstdint>

// Advances the game one step per elapsed millisecond, then draws one of six picture stages.
void game_display();

// The steps of one call: returns false when they left the game screen. The joystick poll
// (force_joystick_poll of the screen clock) is replaceable so tests can count polls.
bool run_game_steps();

// The game's part of one display call, after the clock update: the Drop + Special chord, then
// the steps, with the replay recorder's or player's hooks around them. False when the game
// screen was left. A replay's player calls it with the clock it sets itself.
bool run_game_call();
// Whether the Drop + Special chord check at screen time `now` asks for a hard drop, even with
// no key down (both latest presses within half a second).
bool hard_drop_chord_due(uint32_t now);
// Draws the next of the six stages (the sixth swaps the buffers).
void draw_game_stage();
