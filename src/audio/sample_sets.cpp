// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/sample_sets.cpp: the per-track sample sets with their numbered variants, the fixed
// and interface samples, and the sound events the game and the menus start.
#include "audio/game_audio_local.h"
#include "audio/sound_layer.h"
#include "base/platform.h"
#include "base/random.h"

#include <cstdio>

SampleSlots sample_slots = {};
int32_t glitch_samples[GLITCH_SAMPLE_COUNT] = {};
int32_t variant_count[4] = {1, 1, 1, 1};

namespace {

enum SingleSample : int32_t { SINGLE_GAMEOVER = 0, SINGLE_LEVELUP, SINGLE_BLOCKED, SINGLE_POWERBAR };

// Loads the unnumbered file of a family (fatal when missing), then its variants 10 down to 2;
// every variant that fails lowers the count, so the count ends as the unbroken run from 1.
void load_family(int32_t n, SampleFamily family, const char* stem) {
    char path[96];
    std::snprintf(path, sizeof path, "Data/Samples/%d/%s.mp3", int(n), stem);
    if (!load_into_slot(sample_slots.family[family][1], path)) {
        char text[128];
        std::snprintf(text, sizeof text, "Could not open %s", path);
        fatal_error(text);
    }
    variant_count[family] = MAX_VARIANTS;
    for (int32_t k = MAX_VARIANTS; k >= 2; --k) {
        std::snprintf(path, sizeof path, "Data/Samples/%d/%s%d.mp3", int(n), stem, int(k));
        if (!load_into_slot(sample_slots.family[family][k], path)) variant_count[family] = k - 1;
    }
}

void load_single(int32_t n, SingleSample which, const char* stem) {
    char path[96];
    std::snprintf(path, sizeof path, "Data/Samples/%d/%s.mp3", int(n), stem);
    if (!load_into_slot(sample_slots.single[which], path)) {
        char text[128];
        std::snprintf(text, sizeof text, "Could not open %s", path);
        fatal_error(text);
    }
}

int32_t sample_handle(NamedSample sample) {
    switch (sample) {
    case SAMPLE_GAMEOVER: return sample_slots.single[SINGLE_GAMEOVER];
    case SAMPLE_LEVELUP: return sample_slots.single[SINGLE_LEVELUP];
    case SAMPLE_BLOCKED: return sample_slots.single[SINGLE_BLOCKED];
    case SAMPLE_POWERBAR: return sample_slots.single[SINGLE_POWERBAR];
    case SAMPLE_SE28: case SAMPLE_SE29: case SAMPLE_SE40:
    case SAMPLE_SEV8: case SAMPLE_SE30: case SAMPLE_SEV19:
        return sample_slots.fixed[sample - SAMPLE_SE28];
    case SAMPLE_GLTCH01: case SAMPLE_GLTCH02: case SAMPLE_GLTCH03:
    case SAMPLE_GLTCH04: case SAMPLE_GLTCH05:
        return glitch_samples[sample - SAMPLE_GLTCH01];
    default: return 0;
    }
}

}  // namespace

bool load_into_slot(int32_t& slot, const char* path) {
    free_slot(slot);
    slot = sound_load_sample(path);
    return slot != 0;
}

void free_slot(int32_t& slot) {
    if (slot != 0) sound_free_sample(slot);
    slot = 0;
}

void free_sample_slots() {
    for (auto& family : sample_slots.family) {
        for (int32_t& slot : family) free_slot(slot);
    }
    for (int32_t& slot : sample_slots.single) free_slot(slot);
    for (int32_t& slot : sample_slots.fixed) free_slot(slot);
}

void load_sample_set(int32_t n) {
    if (!sound_started()) return;
    load_family(n, FAMILY_SFX, "sfx");
    load_family(n, FAMILY_LINE, "line");
    load_family(n, FAMILY_ROT, "rot");
    load_single(n, SINGLE_GAMEOVER, "gameover");
    load_single(n, SINGLE_LEVELUP, "levelup");
    load_family(n, FAMILY_QUADRO, "quadro");
    load_single(n, SINGLE_BLOCKED, "blocked");
    load_single(n, SINGLE_POWERBAR, "powerbar");
}

int32_t play_sample(NamedSample sample) {
    const int32_t handle = sample_handle(sample);
    if (sample == SAMPLE_BLOCKED) return sound_play_sample(BLOCKED_CHANNEL, handle);
    if (sample == SAMPLE_SE30) {
        // The driller's steps never overlap: a step starts only on a quiet channel 30.
        if (sound_is_playing(SE30_CHANNEL)) return -1;
        return sound_play_sample(SE30_CHANNEL, handle);
    }
    return sound_play_sample(SOUND_ANY_CHANNEL, handle);
}

int32_t play_variant(SampleFamily family) {
    if (family < FAMILY_SFX || family > FAMILY_LINE) return -1;
    // Drawn whether or not sound runs: the game's sequence of draws must not depend on it.
    const int32_t r = next_random();
    int32_t count = variant_count[family];
    if (count < 1) count = 1;
    if (count > MAX_VARIANTS) count = MAX_VARIANTS;
    const int32_t index = r * count / (RANDOM_MAX + 1);
    return sound_play_sample(SOUND_ANY_CHANNEL, sample_slots.family[family][index + 1]);
}

void set_channel_frequency(int32_t channel, int32_t hz) { sound_set_frequency(channel, hz); }
void set_channel_loop_mode(int32_t channel, int32_t mode) { sound_set_loop_mode(channel, mode); }
bool channel_playing(int32_t channel) { return sound_is_playing(channel); }
void set_effect_unit(int32_t unit, bool active) { sound_set_unit_active(unit, active); }
void set_sample_master_volume(int32_t volume) { sound_set_sample_master_volume(volume); }
