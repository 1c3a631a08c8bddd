// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/frontend_local.h: what the menu, key page and score-table files share; nothing
// outside src/frontend includes it.
#pragma once
#include <cstdint>

#include "audio/game_audio.h"
#include "gfx/material.h"

// Plays one of the interface sounds and returns its channel (-1 for none).
int32_t play_interface_sound(NamedSample sample);

// Restarts the looping intro stream when it has stopped, at the music volume; `rewind` puts the
// stream back to its start first (the score table does, the menu does not).
void keep_intro_music(bool rewind);

// Runs the milliseconds since the last frame: a forced joystick poll every 36, then `step`
// (may be null). False when a poll or a step left `screen`: the caller draws nothing then.
bool run_screen_milliseconds(int32_t screen, void (*step)());

// The plain colour of menu texts.
constexpr float PLAIN_R = 0.5f, PLAIN_G = 0.5f, PLAIN_B = 0.8f;
// Both pitches of the menu texts.
constexpr float MENU_PITCH = 0.0075f;

// Draws one menu item in the menu's colour rule (plain, pulsing when selected, dark if locked).
void draw_menu_item(int32_t item);
