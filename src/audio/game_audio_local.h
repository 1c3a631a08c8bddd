// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/game_audio_local.h: what the game's audio files share: the sample slot table and
// the effect-unit buffers.
#pragma once
#include <cstdint>

#include "audio/game_audio.h"

constexpr int32_t FIXED_SAMPLE_COUNT = 6;       // se28, se29, se40, seV8, se30, seV19
constexpr int32_t GLITCH_SAMPLE_COUNT = 5;      // gltch01..05
constexpr int32_t SET_SAMPLE_COUNT = 4;         // gameover, levelup, blocked, powerbar

// One slot table (sample handles, 0 = empty): the current set and the fixed samples, so
// stop_audio frees all of them in one pass. Written on the main thread only.
struct SampleSlots {
    int32_t family[4][MAX_VARIANTS + 1];        // [family][1..10]; index 0 unused
    int32_t single[SET_SAMPLE_COUNT];
    int32_t fixed[FIXED_SAMPLE_COUNT];
};
extern SampleSlots sample_slots;
extern int32_t glitch_samples[GLITCH_SAMPLE_COUNT];

// Frees the slot's sample if it holds one, then loads path into it; true when it loaded.
bool load_into_slot(int32_t& slot, const char* path);
void free_slot(int32_t& slot);
void free_sample_slots();                       // the whole table

// Effect-unit output buffers: (frames per call + 256) x dsp_frame_bytes, zero-filled.
void allocate_effect_buffers();
void* lowpass_buffer_data();
void* static_buffer_data();
