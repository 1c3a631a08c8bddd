// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_local.h: helpers shared by the rule files of the game core only.
#pragma once
#include <cstdint>

#include "game/game_state.h"

// Removes a board cell with a fade: the renderers show `value` fading out for 1000 steps.
void remove_cell(int32_t row, int32_t column);
// Whether rows 0..19 hold no block (the all-clear test).
bool visible_rows_empty();
// Starts the power-bar sound looping back and forth; its channel goes to powerbar_channel.
void start_powerbar_loop();
// Plays a line variant at trunc(factor * 22050) Hz (the line count's root or a colour's root).
void play_line_sound(double factor);
// A pop-up placed on board cell (row, column); fractional places are allowed.
void add_cell_popup(uint32_t points, float row, float column);
// Fires the special when the Special key is pressed with a full bar (falling play only).
void fire_special();
// Whether the play under way muffles the music: ball play, driller play or a screen effect.
bool muffled_play();

// The game's sound cues: each goes to the audio layer (audio/game_audio.h) and, when a test
// installed game_sound_observer, is reported there too.
int32_t cue_sample(NamedSample sample);
int32_t cue_variant(SampleFamily family);
void cue_frequency(int32_t channel, int32_t hz);
void cue_loop_mode(int32_t channel, int32_t mode);
void cue_lowpass(bool on);
void cue_static(bool on);
void cue_track(int32_t track);
void cue_music_volume(int32_t channel, int32_t volume);
