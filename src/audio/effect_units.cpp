// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/effect_units.cpp: the two effect units on the mixed output: a fourth-order
// Butterworth low-pass at 1000 Hz (pause and some game effects) and the static that grows as
// the board fills. Both callbacks run on the mixing thread: no allocation, no lock.
#include "audio/game_audio_local.h"
#include "audio/sound_layer.h"

#include <cmath>
#include <cstring>
#include <vector>

float lowpass_coefficients[9];     // k, then beta1, beta2, alpha1, alpha2 of each section
float lowpass_history[4] = {};     // one history for both stereo channels, never reset
int32_t dsp_frame_bytes = 8;       // bytes per stereo frame of the effect buffers
int32_t audio_mixer_type = 5;
uint32_t static_random_state = 1;

namespace {

// 1.0e-25 (bits 0x15F79688): added to the left input and taken from the right one so the
// filter's state never sinks into denormal numbers.
const float denormal_offset = 1.0e-25f;

std::vector<uint8_t> lowpass_buffer;
std::vector<uint8_t> static_buffer;

enum class SampleFormat { INT16, FLOAT32, INT32 };

SampleFormat buffer_format() {
    switch (audio_mixer_type) {
    case 2: case 3: case 6: case 7: return SampleFormat::INT16;
    case 5: return SampleFormat::FLOAT32;
    default: return SampleFormat::INT32;
    }
}

int32_t clamp_to_16_bits(float v) {
    if (!(v > -32768.0f)) return -32768;    // also catches NaN
    if (v >= 32767.0f) return 32767;
    return int32_t(v);                      // towards zero
}

// The static unit's own generator: the game's formula, its own state, drawn on the mixing
// thread only.
int32_t next_static_random() {
    static_random_state = static_random_state * 214013u + 2531011u;
    return int32_t((static_random_state >> 16) & 0x7FFF);
}

float run_sections(float x) {
    const float* c = lowpass_coefficients;
    float* h = lowpass_history;
    for (int32_t s = 0; s < 2; ++s) {
        const float b1 = c[1 + 4 * s], b2 = c[2 + 4 * s], a1 = c[3 + 4 * s], a2 = c[4 + 4 * s];
        float& h1 = h[2 * s];
        float& h2 = h[2 * s + 1];
        float w = x - b1 * h1 - b2 * h2;
        float y = w + a1 * h1 + a2 * h2;
        h2 = h1;
        h1 = w;
        x = y;
    }
    return x;
}

template <typename T>
void lowpass_frames(const T* in, T* out, int32_t frames) {
    const float k = lowpass_coefficients[0];
    for (int32_t f = 0; f < frames; ++f) {
        float left = run_sections((float(in[2 * f]) + denormal_offset) * k);
        float right = run_sections((float(in[2 * f + 1]) - denormal_offset) * k);
        out[2 * f] = T(clamp_to_16_bits(left));
        out[2 * f + 1] = T(clamp_to_16_bits(right));
    }
}

template <typename T>
void static_frames(const T* in, T* out, int32_t frames, float f) {
    const int32_t n = 2 * frames;
    const float two_pi = 8.0f * std::atan(1.0f);
    for (int32_t i = 0; i < n; i += 2) {
        const float theta = float(i) * two_pi / float(n);
        const float gain = 1.0f - std::cos(theta) * f / 32767.0f;
        const float noise = std::sin(theta) * 10.0f * f / 32767.0f;
        const float r1 = float(next_static_random());
        const float r2 = float(next_static_random());
        out[i] = T(clamp_to_16_bits(float(in[i]) * gain + r1 * noise));
        out[i + 1] = T(clamp_to_16_bits(float(in[i + 1]) * gain + r2 * noise));
    }
}

}  // namespace

void design_lowpass() {
    const double fs = 44100.0;
    const double fc = 1000.0;
    const double pi = 4.0 * std::atan(1.0);
    // Prototype sections: 1 over (1 + b1 s + s^2).
    const double prototype[2][6] = {{1, 0, 0, 1, 0.765367, 1}, {1, 0, 0, 1, 1.847759, 1}};
    const double wp = 2.0 * fs * std::tan(pi * fc / fs);
    double k = 1.0;
    for (int32_t s = 0; s < 2; ++s) {
        const double a0 = prototype[s][0], a1 = prototype[s][1] / wp, a2 = prototype[s][2] / (wp * wp);
        const double b0 = prototype[s][3], b1 = prototype[s][4] / wp, b2 = prototype[s][5] / (wp * wp);
        const double ad = 4.0 * a2 * fs * fs + 2.0 * a1 * fs + a0;
        const double bd = 4.0 * b2 * fs * fs + 2.0 * b1 * fs + b0;
        k = k * ad / bd;
        lowpass_coefficients[1 + 4 * s] = float((2.0 * b0 - 8.0 * b2 * fs * fs) / bd);
        lowpass_coefficients[2 + 4 * s] = float((4.0 * b2 * fs * fs - 2.0 * b1 * fs + b0) / bd);
        lowpass_coefficients[3 + 4 * s] = float((2.0 * a0 - 8.0 * a2 * fs * fs) / ad);
        lowpass_coefficients[4 + 4 * s] = float((4.0 * a2 * fs * fs - 2.0 * a1 * fs + a0) / ad);
    }
    lowpass_coefficients[0] = float(k);
}

void* lowpass_callback(void*, void* current, int32_t frames, void* user) {
    if (!current || !user || frames <= 0) return current;
    switch (buffer_format()) {
    case SampleFormat::INT16:
        lowpass_frames(static_cast<const int16_t*>(current), static_cast<int16_t*>(user), frames);
        break;
    case SampleFormat::FLOAT32:
        lowpass_frames(static_cast<const float*>(current), static_cast<float*>(user), frames);
        break;
    case SampleFormat::INT32:
        lowpass_frames(static_cast<const int32_t*>(current), static_cast<int32_t*>(user), frames);
        break;
    }
    return user;
}

void* static_callback(void*, void* current, int32_t frames, void* user) {
    if (!current || !user || frames <= 0) return current;
    float f = static_level.load(std::memory_order_relaxed);
    const int32_t fade = end_fade.load(std::memory_order_relaxed);
    if (fade != 0) f = f * float(fade) * 0.0001f;
    switch (buffer_format()) {
    case SampleFormat::INT16:
        static_frames(static_cast<const int16_t*>(current), static_cast<int16_t*>(user), frames, f);
        break;
    case SampleFormat::FLOAT32:
        static_frames(static_cast<const float*>(current), static_cast<float*>(user), frames, f);
        break;
    case SampleFormat::INT32:
        static_frames(static_cast<const int32_t*>(current), static_cast<int32_t*>(user), frames, f);
        break;
    }
    return user;
}

void allocate_effect_buffers() {
    const size_t bytes = size_t(sound_effect_buffer_frames() + 256) * size_t(dsp_frame_bytes);
    lowpass_buffer.assign(bytes, 0);
    static_buffer.assign(bytes, 0);
}

void* lowpass_buffer_data() { return lowpass_buffer.data(); }
void* static_buffer_data() { return static_buffer.data(); }
