// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/game_audio.h: the game's audio on the sound layer: start-up and the fixed samples,
// the music playlist and streams, sample sets and sound events, and the two effect units.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int32_t MUSIC_TRACK_COUNT = 21;
constexpr int32_t MAX_VARIANTS = 10;
constexpr int32_t GAME_OVER_FADE_STEPS = 10000;

// Slot 0 the intro track, 1..20 the game tracks ("Data/MP3/NN-name.mp3"); filled by
// fill_music_playlist at start-up.
extern char music_playlist[MUSIC_TRACK_COUNT][128];
void fill_music_playlist();

constexpr int32_t MUSIC_AMBIENT = 0;
constexpr int32_t MUSIC_RYTHMIC = 1;
constexpr int32_t MUSIC_ALL = 2;
extern int32_t music_choice;                  // set by the menu when a game starts

extern int32_t intro_stream, intro_channel;   // 0 / -1 when none
extern int32_t music_stream, music_channel;
extern int32_t lowpass_unit, static_unit;

// What the static unit reads on the mixing thread; the game writes them on the main thread.
// Kept here so the sound side needs nothing of the game; the game's state refers to these.
extern std::atomic<float> static_level;
extern std::atomic<int32_t> end_fade;

// The scene's decaying spectrum peaks: start_audio clears them, the scene renderer updates them
// once per drawn frame and several renderers read them. Defined here, below the renderers.
extern float spectrum_peaks[512];

// Tests set this false before start_audio so the layer runs without a device (frames are
// then pulled with sound_mix_frames); the program keeps it true.
extern bool audio_use_device;
// The mixer type the two effect callbacks take their buffer format from; start_audio sets it
// from the layer (tests may set it to try the other formats).
extern int32_t audio_mixer_type;

void start_audio();            // every failure: message box, close, exit(0)
void stop_audio();             // exit handler

// n = 1..20 as asked by the level logic; mapped by music_choice. With the layer not started
// (tests of the game core) it only closes the old track and opens nothing.
void change_track(int32_t n);
extern int32_t music_track;    // playlist slot of music_stream after the mapping; 0 when none
void keep_music_playing(int32_t stream, int32_t& channel);
// Text of an ID3v2 frame ("TIT2", "TPE1", "COMM") of the current game track, decoded to 8-bit;
// false when there is none. out gets at most out_size - 1 characters and a terminating zero.
bool read_track_tag(const char* frame, char* out, int32_t out_size);
void stop_intro_music();       // at a game start: volume 255, stop the stream (stays open)
void close_game_music();       // end of the fade, quitting: volume 255, close, 0 / -1
void set_music_volume_now(int32_t channel, int32_t volume);   // for the fade and the options

// Sample families with numbered variants.
enum SampleFamily : int32_t { FAMILY_SFX = 0, FAMILY_ROT, FAMILY_QUADRO, FAMILY_LINE };
// The single samples, by name.
enum NamedSample : int32_t {
    SAMPLE_GAMEOVER = 0, SAMPLE_LEVELUP, SAMPLE_BLOCKED, SAMPLE_POWERBAR,
    SAMPLE_SE28, SAMPLE_SE29, SAMPLE_SE40, SAMPLE_SEV8, SAMPLE_SE30, SAMPLE_SEV19,
    SAMPLE_GLTCH01, SAMPLE_GLTCH02, SAMPLE_GLTCH03, SAMPLE_GLTCH04, SAMPLE_GLTCH05,
    NAMED_SAMPLE_COUNT
};
constexpr int32_t BLOCKED_CHANNEL = 31;
constexpr int32_t SE30_CHANNEL = 30;

void load_sample_set(int32_t n);                 // a missing required file is fatal (does
                                                 // nothing while the layer is not started)
int32_t play_sample(NamedSample sample);         // on its channel (blocked: 31, se30: 30, else any)
int32_t play_variant(SampleFamily family);       // draws one value from the shared generator
extern int32_t variant_count[4];                 // sfx, rot, quadro, line counts, 1..10

// Channel controls the game uses on the channels it got back.
void set_channel_frequency(int32_t channel, int32_t hz);
void set_channel_loop_mode(int32_t channel, int32_t mode);   // 4 back and forth, 1 finish pass
bool channel_playing(int32_t channel);
void set_effect_unit(int32_t unit, bool active);
void set_sample_master_volume(int32_t volume);

// Effect units.
void design_lowpass();
extern float lowpass_coefficients[9];
void* lowpass_callback(void* unprocessed, void* current, int32_t frames, void* user);
void* static_callback(void* unprocessed, void* current, int32_t frames, void* user);
extern int32_t dsp_frame_bytes;
extern float lowpass_history[4];           // h1, h2 of section 1, then of section 2
extern uint32_t static_random_state;       // the static unit's own generator; starts at 1
