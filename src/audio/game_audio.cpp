// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/game_audio.cpp: audio start-up and shut-down, the music playlist, the intro and
// game music streams with their volume rules, and the track tag texts the scene shows.
#include "audio/game_audio_local.h"
#include "audio/sound_layer.h"
#include "base/settings.h"
#include "base/platform.h"
#include "base/screen_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char music_playlist[MUSIC_TRACK_COUNT][128];
int32_t music_choice = MUSIC_ALL;
int32_t intro_stream = 0, intro_channel = -1;
int32_t music_stream = 0, music_channel = -1;
int32_t music_track = 0;
int32_t lowpass_unit = 0, static_unit = 0;
std::atomic<float> static_level{0.0f};
std::atomic<int32_t> end_fade{0};
float spectrum_peaks[512];
bool audio_use_device = true;

namespace {

const char* const TRACK_NAMES[MUSIC_TRACK_COUNT] = {
    "00-humming_lattice", "01-glass_orchard", "02-frost_chimes", "03-slow_tide",
    "04-quiet_prism", "05-lantern_drift", "06-vellum_sky", "07-crystal_hours",
    "08-still_water", "09-mica_dreams", "10-evening_glass", "11-circuit_run",
    "12-copper_pulse", "13-neon_stairs", "14-signal_drive", "15-gravel_beat",
    "16-voltage_garden", "17-lattice_engine", "18-iron_sparks", "19-night_shift",
    "20-final_stack"};

const char* const FIXED_SAMPLE_PATHS[FIXED_SAMPLE_COUNT] = {
    "Data/Samples/se28.mp3", "Data/Samples/se29.mp3", "Data/Samples/se40.mp3",
    "Data/Samples/seV8.mp3", "Data/Samples/se30.mp3", "Data/Samples/seV19.mp3"};

constexpr int32_t STATIC_PRIORITY = 301;    // runs before the low-pass when both are on
constexpr int32_t LOWPASS_PRIORITY = 302;

int32_t music_volume_setting() {
    return settings.music_volume > 255 ? 255 : int32_t(settings.music_volume);
}

int32_t sfx_volume_setting() {
    return settings.sfx_volume > 255 ? 255 : int32_t(settings.sfx_volume);
}

// Low bytes of 16-bit little-endian units up to the first zero low byte or the data's end.
void copy_utf16_low_bytes(const uint8_t* p, int32_t n, char* out, int32_t out_size) {
    int32_t written = 0;
    for (int32_t i = 0; i + 2 <= n && written < out_size - 1; i += 2) {
        if (p[i] == 0) break;
        out[written++] = char(p[i]);
    }
    out[written] = 0;
}

// 8-bit text up to the first zero or the data's end.
void copy_8bit(const uint8_t* p, int32_t n, char* out, int32_t out_size) {
    int32_t written = 0;
    for (int32_t i = 0; i < n && written < out_size - 1; ++i) {
        if (p[i] == 0) break;
        out[written++] = char(p[i]);
    }
    out[written] = 0;
}

void close_music_stream() {
    if (music_stream == 0) return;
    sound_set_volume(music_channel, 255);
    sound_close_stream(music_stream);
    music_stream = 0;
    music_channel = -1;
    music_track = 0;
}

}  // namespace

void fill_music_playlist() {
    for (int32_t i = 0; i < MUSIC_TRACK_COUNT; ++i) {
        std::snprintf(music_playlist[i], sizeof music_playlist[i], "Data/MP3/%s.mp3", TRACK_NAMES[i]);
    }
}

void start_audio() {
    close_audio_hook = sound_close;
    if (!sound_start(audio_use_device)) {
        // The box says what failed; the reason (no driver, no server, no device) goes to the
        // terminal for whoever looks into it.
        std::fprintf(stderr, "audio: %s\n", sound_start_error());
        fatal_error("Could not init audio");
    }
    for (float& peak : spectrum_peaks) peak = 0.0f;
    audio_mixer_type = sound_mixer_type();
    const int32_t type = audio_mixer_type;
    dsp_frame_bytes = (type == 2 || type == 3 || type == 6 || type == 7) ? 4 : 8;
    design_lowpass();
    allocate_effect_buffers();
    lowpass_unit = sound_create_unit(lowpass_callback, LOWPASS_PRIORITY, lowpass_buffer_data());
    sound_set_unit_active(lowpass_unit, false);
    static_unit = sound_create_unit(static_callback, STATIC_PRIORITY, static_buffer_data());
    sound_set_unit_active(static_unit, false);
    sound_set_sample_master_volume(sfx_volume_setting());

    intro_stream = sound_open_stream(music_playlist[0]);
    if (intro_stream == 0) fatal_error("Could not open mp3 for intro");
    intro_channel = sound_play_stream_paused(intro_stream);
    sound_set_volume(intro_channel, music_volume_setting());

    for (unsigned i = 1; i <= GLITCH_SAMPLE_COUNT; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "Data/Samples/0/gltch0%u.mp3", i);
        glitch_samples[i - 1] = sound_load_sample(path);
        if (glitch_samples[i - 1] == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "Could not open Data/Samples/0/gltch0%u.mp3", i);
            fatal_error(text);
        }
    }
    for (int32_t i = 0; i < FIXED_SAMPLE_COUNT; ++i) {
        if (!load_into_slot(sample_slots.fixed[i], FIXED_SAMPLE_PATHS[i])) {
            char text[96];
            std::snprintf(text, sizeof text, "Could not open %s", FIXED_SAMPLE_PATHS[i]);
            fatal_error(text);
        }
    }
}

void stop_audio() {
    free_sample_slots();
    if (music_stream != 0) {
        sound_close_stream(music_stream);
        music_stream = 0;
        music_channel = -1;
        music_track = 0;
    }
    for (int32_t& sample : glitch_samples) free_slot(sample);
    if (intro_stream != 0) {
        sound_close_stream(intro_stream);
        intro_stream = 0;
        intro_channel = -1;
    }
    sound_close();
    lowpass_unit = static_unit = 0;
}

void change_track(int32_t n) {
    if (n < 1 || n > MUSIC_TRACK_COUNT - 1) return;   // no such game track
    switch (music_choice) {
    case MUSIC_AMBIENT:
        if (n % 2 == 0) return;
        n = (n + 1) / 2;
        break;
    case MUSIC_RYTHMIC:
        if (n % 2 == 0) return;
        n = (n + 1) / 2 + 10;
        break;
    default:
        break;
    }
    close_music_stream();
    if (!sound_started()) return;
    music_stream = sound_open_stream(music_playlist[n]);
    if (music_stream == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Could not open mp3 for artist %d", int(n));
        fatal_error(text);
    }
    music_track = n;
    load_sample_set(n);
    music_channel = sound_play_stream_paused(music_stream);
    sound_set_volume(music_channel, music_volume_setting());
    sound_set_paused(music_channel, false);
}

void keep_music_playing(int32_t stream, int32_t& channel) {
    if (sound_is_playing(channel)) return;   // a paused channel counts as playing
    channel = sound_play_stream_paused(stream);
    // Only the score table starts the intro track from its beginning.
    if (screen_state == SCREEN_SCORES) sound_rewind_stream(stream);
    sound_set_volume(channel, music_volume_setting());
    sound_set_paused(channel, false);
}

bool read_track_tag(const char* frame, char* out, int32_t out_size) {
    if (!out || out_size < 1) return false;
    out[0] = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (!frame || !sound_find_tag_frame(music_stream, frame, &data, &length)) return false;
    // Every decoding stops at the frame's end even when no terminating zero comes. A byte
    // that lies past the frame counts as not zero in the encoding checks.
    if (std::strcmp(frame, "COMM") == 0) {
        if (length <= 5) return false;
        // Encoding, language, an empty description, then the text.
        if (length >= 12 && data[11] == 0) {
            copy_utf16_low_bytes(data + 10, length - 10, out, out_size);
        } else {
            copy_8bit(data + 5, length - 5, out, out_size);
        }
        return true;
    }
    if (length <= 1) return false;
    if (length >= 5 && data[4] == 0) {
        copy_utf16_low_bytes(data + 3, length - 3, out, out_size);   // after the byte-order mark
    } else {
        copy_8bit(data + 1, length - 1, out, out_size);
    }
    return true;
}

void stop_intro_music() {
    if (sound_is_playing(intro_channel)) sound_set_volume(intro_channel, 255);
    sound_stop_stream(intro_stream);
}

void close_game_music() {
    if (sound_is_playing(music_channel)) sound_set_volume(music_channel, 255);
    if (music_stream != 0) sound_close_stream(music_stream);
    music_stream = 0;
    music_channel = -1;
    music_track = 0;
}

void set_music_volume_now(int32_t channel, int32_t volume) { sound_set_volume(channel, volume); }
