// SPDX-License-Identifier: GPL-3.0-or-later
// tests/audio/test_effect_units.cpp: the low-pass design and the two effect callbacks in the
// three buffer formats, and the low-pass history across switching on the real layer.
#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "base/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Format { int32_t mixer_type; const char* name; };
const Format FORMATS[] = {{2, "16-bit"}, {5, "float"}, {0, "32-bit"}};

// Runs a callback over stereo frames given as numbers, in the format of the mixer type.
std::vector<double> run(void* (*callback)(void*, void*, int32_t, void*), int32_t mixer_type,
                        const std::vector<double>& in) {
    audio_mixer_type = mixer_type;
    const int32_t frames = int32_t(in.size() / 2);
    std::vector<double> out(in.size());
    auto go = [&](auto zero) {
        using T = decltype(zero);
        std::vector<T> src(in.size()), dst(in.size() + 512);
        for (size_t i = 0; i < in.size(); ++i) src[i] = T(in[i]);
        void* result = callback(nullptr, src.data(), frames, dst.data());
        EXPECT_EQ(result, dst.data());
        for (size_t i = 0; i < in.size(); ++i) out[i] = double(dst[i]);
    };
    if (mixer_type == 2) go(int16_t(0));
    else if (mixer_type == 5) go(0.0f);
    else go(int32_t(0));
    return out;
}

class EffectUnits : public ::testing::Test {
protected:
    void SetUp() override {
        design_lowpass();
        std::memset(lowpass_history, 0, sizeof lowpass_history);
        static_level.store(0.0f);
        end_fade.store(0);
        static_random_state = 1;
    }
    void TearDown() override {
        static_level.store(0.0f);
        end_fade.store(0);
        audio_mixer_type = sound_mixer_type();
    }
};

TEST_F(EffectUnits, LowpassCoefficientsAreTheFourthOrderButterworthAtOneKilohertz) {
    const double expect[9] = {2.15209511e-05, -1.87770271, 0.896923304, 2, 1,
                              -1.7501415, 0.768056393, 2, 1};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lowpass_coefficients[i], expect[i], std::fabs(expect[i]) * 2e-7);
    }
    // Unit gain at zero frequency: k (1 + a1 + a2)^2 / ((1 + b1 + b2) of each section).
    const float* c = lowpass_coefficients;
    double dc = c[0] * (1 + c[3] + c[4]) / (1 + c[1] + c[2]) * (1 + c[7] + c[8]) / (1 + c[5] + c[6]);
    EXPECT_NEAR(dc, 1.0, 1e-3);
}

TEST_F(EffectUnits, LowpassSettlesOnAConstantAtUnitGain) {
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        std::memset(lowpass_history, 0, sizeof lowpass_history);
        std::vector<double> in(2 * 8192, 1000.0);
        std::vector<double> out;
        for (int pass = 0; pass < 3; ++pass) out = run(lowpass_callback, f.mixer_type, in);
        EXPECT_NEAR(out[out.size() - 2], 1000.0, 1.0);
        EXPECT_NEAR(out[out.size() - 1], 1000.0, 1.0);
    }
}

TEST_F(EffectUnits, LowpassClampsAFullScaleSquareWave) {
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        std::memset(lowpass_history, 0, sizeof lowpass_history);
        std::vector<double> in(2 * 8192);
        for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 2 / 441) % 2 ? -32768.0 : 32767.0;
        std::vector<double> out = run(lowpass_callback, f.mixer_type, in);
        double lo = 0, hi = 0;
        for (double v : out) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            ASSERT_EQ(v, std::trunc(v));
        }
        // The filter overshoots the edges; the overshoot is cut at the 16-bit limits.
        EXPECT_EQ(hi, 32767.0);
        EXPECT_EQ(lo, -32768.0);
    }
}

TEST_F(EffectUnits, LowpassMutesHighFrequencies) {
    audio_mixer_type = 5;
    std::vector<double> in(2 * 4096);
    for (size_t i = 0; i < in.size(); ++i) in[i] = ((i / 2) % 4 < 2) ? 20000.0 : -20000.0;  // 11 kHz
    std::vector<double> out = run(lowpass_callback, 5, in);
    // The shared history sees left and right interleaved, which weakens the cut a little.
    for (size_t i = 6000; i < out.size(); ++i) ASSERT_LE(std::fabs(out[i]), 40.0) << i;
}

TEST_F(EffectUnits, StaticAtLevelZeroPassesTheInputThrough) {
    const uint32_t shared = random_state;
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        std::vector<double> in = {0, 1, -1, 32767, -32768, 1234, -4321, 77};
        if (f.mixer_type == 5) in = {0.0, 1.75, -1.75, 32767.0, -32768.0, 1234.5, -4321.9, 77.2};
        std::vector<double> out = run(static_callback, f.mixer_type, in);
        for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], std::trunc(in[i])) << i;
    }
    EXPECT_EQ(random_state, shared);   // the static has a generator of its own
}

TEST_F(EffectUnits, StaticIsHalvedAtHalfTheEndFade) {
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.name);
        std::vector<double> silence(2 * 1024, 0.0);
        static_level.store(126.0f);
        static_random_state = 99;
        std::vector<double> full = run(static_callback, f.mixer_type, silence);
        end_fade.store(5000);
        static_random_state = 99;
        std::vector<double> half = run(static_callback, f.mixer_type, silence);
        end_fade.store(0);
        double loudest = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            ASSERT_NEAR(half[i], full[i] / 2, 1.0) << i;
            loudest = std::max(loudest, std::fabs(full[i]));
        }
        // The noise rides on sin: never negative in the first half-buffer, up to about 1260.
        EXPECT_GT(loudest, 800.0);
        EXPECT_LE(loudest, 1260.0);
        for (size_t i = 0; i < full.size() / 2; ++i) ASSERT_GE(full[i], 0.0) << i;
    }
}

TEST_F(EffectUnits, StaticSwingsTheGainOncePerBuffer) {
    audio_mixer_type = 5;
    static_level.store(126.0f);
    std::vector<double> in(2 * 1024, 10000.0);
    std::vector<double> out = run(static_callback, 5, in);
    // At the start of the buffer cos = 1, no noise: 10000 x (1 - 126 / 32767).
    EXPECT_NEAR(out[0], 10000.0 * (1.0 - 126.0 / 32767.0), 1.0);
    // Halfway cos = -1 and sin = 0: 10000 x (1 + 126 / 32767).
    EXPECT_NEAR(out[1024], 10000.0 * (1.0 + 126.0 / 32767.0), 1.0);
}

// On the layer: the low-pass history lives on while the unit is off.
TEST_F(EffectUnits, LowpassContinuesFromItsHistoryAfterSwitchingOffAndOn) {
    ASSERT_TRUE(sound_start(false));
    audio_mixer_type = sound_mixer_type();
    const int32_t block = sound_effect_buffer_frames();
    std::vector<float> buffer(size_t(block + 256) * 2);
    int32_t unit = sound_create_unit(lowpass_callback, 302, buffer.data());
    std::vector<int16_t> constant(size_t(block) * 40, 1000);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL,
                                        sound_create_sample(constant.data(), int32_t(constant.size()), 44100));
    ASSERT_GE(channel, 0);
    std::vector<int16_t> out(size_t(block) * 2);
    sound_set_unit_active(unit, true);
    for (int i = 0; i < 8; ++i) sound_mix_frames(out.data(), block);
    EXPECT_NEAR(out[2 * block - 2], 1000, 1);
    sound_set_unit_active(unit, false);
    sound_mix_frames(out.data(), block);
    sound_set_unit_active(unit, true);
    sound_mix_frames(out.data(), block);
    EXPECT_NEAR(out[0], 1000, 1);              // not a rise from silence
    std::memset(lowpass_history, 0, sizeof lowpass_history);
    sound_mix_frames(out.data(), block);
    EXPECT_LT(out[0], 10);                     // what a fresh history would have given
    sound_close();
}

}  // namespace
