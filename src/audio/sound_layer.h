// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/sound_layer.h: our own sound layer over SDL2 audio output and libmpg123 decoding.
// It knows nothing of the game. 44100 Hz stereo output, 32 channels, self-managed samples
// (16-bit signed mono), looping streams decoded incrementally, effect units run on the mixed
// output in ascending priority, and a 512-bin spectrum of what is playing.
// Handles: a sample, stream or unit handle of 0 means none; a channel handle of -1 means none.
#pragma once
#include <cstdint>

constexpr int32_t SOUND_MIX_RATE = 44100;
constexpr int32_t SOUND_CHANNELS = 32;
constexpr int32_t SOUND_ANY_CHANNEL = -1;
constexpr int32_t SPECTRUM_BINS = 512;

constexpr int32_t LOOP_OFF = 1;          // looping off: the current pass finishes, then it stops
constexpr int32_t LOOP_BACK_AND_FORTH = 4;

// Mixer types, fixing the effect-buffer format: 16-bit integers for 2, 3, 6, 7; 32-bit floats
// (on the 16-bit scale) for 5; 32-bit integers for every other type. This layer mixes in
// floats: type 5.
int32_t sound_mixer_type();

// Starts output at 44100 Hz stereo. with_device false: no device at all; mixed frames are
// pulled by hand with sound_mix_frames (tests). Returns false when no device can be opened.
bool sound_start(bool with_device = true);
// Why the last sound_start failed, in SDL's words ("" when it did not).
const char* sound_start_error();
void sound_close();                              // releases every sample, stream and unit
bool sound_started();
// Mixes `frames` stereo frames into out (interleaved 16-bit), running units and the spectrum.
// Only for the no-device mode; with a device the audio thread does this (and a call here gets
// silence). The mixer works in blocks of sound_effect_buffer_frames(): a change made between
// two pulls is heard from the next block on.
void sound_mix_frames(int16_t* out, int32_t frames);

void sound_set_sample_master_volume(int32_t volume);   // 0..255, scales sample channels

int32_t sound_load_sample(const char* path);           // decoded once; 0 when missing or broken
// A sample from 16-bit mono data in memory (copied), played at `rate` Hz; 0 when empty.
int32_t sound_create_sample(const int16_t* data, int32_t count, int32_t rate);
int32_t sound_sample_length(int32_t sample);           // in sample frames; 0 for none
void sound_free_sample(int32_t sample);

int32_t sound_open_stream(const char* path);           // loops from its start; 0 on failure
int32_t sound_play_stream_paused(int32_t stream);      // any free channel, started paused
void sound_stop_stream(int32_t stream);                // stops; stays open where it was
void sound_rewind_stream(int32_t stream);              // back to its first sample
void sound_close_stream(int32_t stream);
// The raw content of an ID3v2 frame (e.g. "TIT2") of the stream's file; false when absent or
// damaged. The data stays owned by the layer while the stream is open.
bool sound_find_tag_frame(int32_t stream, const char* name, const uint8_t** data, int32_t* length);

// Channel handles carry the channel number in their low 5 bits and a start count above them,
// so a handle kept after its sound ended never reaches the next sound on that channel. A bare
// channel number 0..31 means whatever plays there now.
// channel: SOUND_ANY_CHANNEL or a fixed channel (30, 31: a new start cuts the old sound off).
int32_t sound_play_sample(int32_t channel, int32_t sample);   // started at once; the channel
void sound_set_volume(int32_t channel, int32_t volume);       // 0..255
void sound_set_frequency(int32_t channel, int32_t hz);        // playback rate of a sample
void sound_set_loop_mode(int32_t channel, int32_t mode);      // LOOP_OFF or LOOP_BACK_AND_FORTH
void sound_set_paused(int32_t channel, bool paused);
bool sound_is_playing(int32_t channel);                       // true also while paused
int32_t sound_channel_sample(int32_t channel);                // the sample playing there, or 0

// Effect units. The callback reads `frames` stereo frames of the current buffer (the previous
// unit's output, in the mixer type's format), writes them into its user buffer and returns it.
using EffectCallback = void* (*)(void* unprocessed, void* current, int32_t frames, void* user);
int32_t sound_effect_buffer_frames();                          // frames per effect-unit call
// Frames the output device takes per callback (0 with no device). A sound started between two
// callbacks is mixed at the next one and then waits behind what the device still holds.
int32_t sound_device_buffer_frames();
// How the device keeps its rhythm: its callbacks so far; after the first few (which fill the
// server's buffer), those that came more than a whole period late (the sound server had to
// cover the wait from its own buffer), those that came after the server's buffer had run dry
// (a break was heard), and the longest time between two; when the latest began
// (CLOCK_MONOTONIC, in ms); and the buffer in use: its step (0 the shortest) and what the
// sound server is asked to hold (0 when the player set PULSE_LATENCY_MSEC, which is then left
// as it is). Counts run on across re-openings; all zero with no device.
struct SoundDeviceTiming {
    int64_t calls = 0;
    int64_t late_calls = 0;
    int64_t dry_calls = 0;
    double longest_gap_ms = 0.0;
    double longest_mix_ms = 0.0;     // the longest time one callback took to mix
    double last_call_ms = 0.0;
    int32_t buffer_step = 0;
    int32_t server_buffer_ms = 0;
};
SoundDeviceTiming sound_device_timing();
// Called by the game once a frame. Where the device's callbacks came so late that the server
// ran dry, or came late again and again, this machine cannot hold the short buffer: the device
// is re-opened one step larger (up to a cap, never smaller again), the new one taking over the
// mix where the old one left it while the old one plays out what the server still holds.
// Preferring no gaps costs latency: 12 ms at the server at the first step, 40 at the last.
void sound_keep_device();
int32_t sound_create_unit(EffectCallback callback, int32_t priority, void* user_buffer);
void sound_set_unit_active(int32_t unit, bool active);

// 512 magnitudes of the current output, lowest frequency first, 0..1 (a full-scale sine gives
// about 1): a Hann-windowed FFT of the latest 1024 output frames, computed on the calling
// thread when asked. Valid once started (zeros before); the array is the layer's own.
const float* sound_spectrum();
