// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_sounds.cpp: every sound request of the game core, passed to the audio layer
// and, for tests, to an observer.
#include "game/game.h"
#include "game/game_local.h"

// Each cue function calls report before the audio layer, so an observer sees requests in the order
// they are made and never learns what the audio call returned.
void (*game_sound_observer)(GameSoundKind kind, int32_t value) = nullptr;

static void report(GameSoundKind kind, int32_t value) {
    // The pointer is null until something installs an observer, and calling through it then would
    // be undefined behaviour.
    if (game_sound_observer) game_sound_observer(kind, value);
}

int32_t cue_sample(NamedSample sample) {
    report(CUE_SAMPLE, sample);
    return play_sample(sample);
}

int32_t cue_variant(SampleFamily family) {
    report(CUE_VARIANT, family);
    return play_variant(family);
}

void cue_frequency(int32_t channel, int32_t hz) {
    // The observer gets the frequency alone and cannot tell which channel it was for.
    report(CUE_FREQUENCY, hz);
    set_channel_frequency(channel, hz);
}

void cue_loop_mode(int32_t channel, int32_t mode) {
    report(CUE_LOOP_MODE, mode);
    set_channel_loop_mode(channel, mode);
}

void cue_lowpass(bool on) {
    report(CUE_LOWPASS, on ? 1 : 0);
    set_effect_unit(lowpass_unit, on);
}

void cue_static(bool on) {
    report(CUE_STATIC, on ? 1 : 0);
    set_effect_unit(static_unit, on);
}

void cue_track(int32_t track) {
    report(CUE_TRACK, track);
    change_track(track);
}

void cue_music_volume(int32_t channel, int32_t volume) {
    // As with frequency and loop mode, the channel is left out: volume 50 on channel 3 reports
    // just 50.
    report(CUE_MUSIC_VOLUME, volume);
    set_music_volume_now(channel, volume);
}
