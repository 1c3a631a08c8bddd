// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_audio_loudness.cpp: the loudness meter the mastering and the level tests
// rely on, checked against the calibration points of the K-weighted measure and its gates.
#include <gtest/gtest.h>

#include <cmath>

#include "assetgen/loudness.h"

namespace {

Pcm sine(double hz, double amplitude, double seconds, double phase = 0.0) {
    Pcm out(static_cast<size_t>(seconds * SYNTH_RATE));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * SYNTH_PI * (hz * double(i) / SYNTH_RATE + phase)));
    return out;
}

Pcm joined(const Pcm& a, const Pcm& b) {
    Pcm out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(Loudness, SinesReadAsTheMeasureIsCalibrated) {
    // A full-scale 997 Hz sine reads -3.01 LUFS; the weighting lifts the highs by about 4 dB
    // and all but removes the lowest bass.
    struct Case { double hz, amplitude, low, high; };
    const Case cases[] = {
        {997.0, 1.0, -3.11, -2.91},
        {997.0, 0.1, -23.11, -22.91},
        {4000.0, 0.1, -20.5, -18.5},
        {25.0, 0.1, -80.0, -27.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        for (bool loop : {false, true}) {
            double lufs = integrated_loudness(sine(c.hz, c.amplitude, 4.0), loop);
            EXPECT_GE(lufs, c.low);
            EXPECT_LE(lufs, c.high);
        }
    }
}

TEST(Loudness, GatesLeaveOutSilenceAndQuietPassages) {
    const Pcm loud = sine(997.0, 0.1, 4.0);
    const double alone = integrated_loudness(loud, false);
    // Silence is below the absolute gate; a passage 30 dB down is below the relative one (the
    // three blocks across the edge still count, a little quieter).
    EXPECT_NEAR(integrated_loudness(joined(loud, Pcm(4 * SYNTH_RATE, 0.0f)), false), alone, 0.25);
    EXPECT_NEAR(integrated_loudness(joined(loud, sine(997.0, 0.00316, 4.0)), false), alone, 0.25);
    // A passage only 6 dB down counts.
    EXPECT_LT(integrated_loudness(joined(loud, sine(997.0, 0.05, 4.0)), false), alone - 1.0);
    EXPECT_LE(integrated_loudness(Pcm(4 * SYNTH_RATE, 0.0f), false), -70.0);
    EXPECT_LE(integrated_loudness(sine(997.0, 1.0, 0.2), false), -70.0);   // shorter than a block
}

TEST(Loudness, TruePeakFindsWhatLiesBetweenTheSamples) {
    // A quarter-rate sine sampled at 45 degrees: every sample is at 0.707, the wave reaches 1.
    Pcm between = sine(SYNTH_RATE / 4.0, 1.0, 0.5, 0.125);
    EXPECT_NEAR(peak_of(between), 0.707f, 0.01f);
    EXPECT_NEAR(true_peak(between), 1.0f, 0.02f);
    // A low sine has its peak on a sample already.
    EXPECT_NEAR(true_peak(sine(100.0, 0.5, 0.5)), 0.5f, 0.005f);
}

TEST(Loudness, LoudestWindowFindsTheBurst) {
    // Calibrated as the integrated loudness: the same sines read the same.
    EXPECT_NEAR(loudest_window_db(sine(997.0, 1.0, 0.5), 0.05), -3.01, 0.1);
    EXPECT_NEAR(loudest_window_db(sine(4000.0, 0.1, 0.5), 0.05), integrated_loudness(sine(4000.0, 0.1, 4.0), false), 0.1);
    // A short loud burst in a long quiet sound decides the reading.
    Pcm sound = joined(sine(997.0, 0.01, 1.0), joined(sine(997.0, 0.5, 0.1), sine(997.0, 0.01, 1.0)));
    EXPECT_NEAR(loudest_window_db(sound, 0.05), gain_to_db(0.5) - 3.01, 0.2);
}

}  // namespace
