// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_audio_synth.cpp: the synthesis toolkit's loop tools: whatever rings past
// the end of a loop comes back at its start, so a track repeats as if it never stopped.
#include <gtest/gtest.h>

#include <cmath>

#include "assetgen/synth_core.h"

namespace {

// A few decaying bursts of deterministic noise, one of them right at the end of the loop.
Pcm test_loop(size_t frames) {
    Pcm x(frames, 0.0f);
    NoiseSource noise(7);
    for (size_t start : {frames / 5, frames / 2, frames - 300}) {
        for (size_t k = 0; k < 3000; ++k) x[(start + k) % frames] += 0.6f * noise.next() * std::exp(-float(k) / 600.0f);
    }
    return x;
}

// The steady state of an effect fed the loop over and over: run it on many periods in a row
// and keep the last one.
template <typename Effect>
Pcm steady_state(const Pcm& loop, int periods, Effect effect) {
    Pcm long_send;
    for (int p = 0; p < periods; ++p) long_send.insert(long_send.end(), loop.begin(), loop.end());
    Pcm long_out(long_send.size(), 0.0f);
    effect(long_send, long_out);
    return Pcm(long_out.end() - long(loop.size()), long_out.end());
}

TEST(LoopTools, MixingWrapsPastTheEnd) {
    Pcm loop(100, 0.0f);
    Pcm sound(30, 1.0f);
    mix_wrapped(loop, sound, 90, 0.5f);
    mix_wrapped(loop, sound, -5, 1.0f);
    EXPECT_FLOAT_EQ(loop[89], 0.0f);
    EXPECT_FLOAT_EQ(loop[92], 0.5f);    // the first only
    EXPECT_FLOAT_EQ(loop[95], 1.5f);    // both
    EXPECT_FLOAT_EQ(loop[10], 1.5f);    // both, wrapped round to the start
    EXPECT_FLOAT_EQ(loop[22], 1.0f);    // the second only
    EXPECT_FLOAT_EQ(loop[50], 0.0f);
}

TEST(LoopTools, ReverbAndEchoEqualTheMiddleOfAnEndlessRepeat) {
    const size_t n = 30000;
    const Pcm loop = test_loop(n);
    ReverbSettings settings;
    settings.room = 0.8;
    Pcm reverbed(n, 0.0f);
    reverb_loop(loop, reverbed, settings);
    Pcm reference = steady_state(loop, 8, [&](const Pcm& in, Pcm& out) {
        // a plain, once-through reverb of the long signal, delayed by the predelay
        ReverbSettings no_predelay = settings;
        no_predelay.predelay = 0.0;
        const size_t pre = size_t(seconds_to_frames(settings.predelay));
        Pcm sound(in.size(), 0.0f);
        for (size_t i = pre; i < in.size(); ++i) sound[i] = in[i - pre];
        const Pcm dry = sound;
        reverb_once(sound, no_predelay, 0.0);
        for (size_t i = 0; i < in.size(); ++i) out[i] = sound[i] - dry[i];
    });
    float worst = 0.0f;
    for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(reverbed[i] - reference[i]));
    EXPECT_LT(worst, 1e-3f);
    // the burst at the very end rings on at the start
    float start_energy = 0.0f;
    for (size_t i = 0; i < 2000; ++i) start_energy += reverbed[i] * reverbed[i];
    EXPECT_GT(start_energy, 1e-3f);

    Pcm echoed(n, 0.0f);
    echo_loop(loop, echoed, 0.25, 0.5, 1.0, 4000.0);
    Pcm echo_reference = steady_state(loop, 8, [](const Pcm& in, Pcm& out) {
        // a plain feedback delay line run once through the long signal
        const size_t d = size_t(seconds_to_frames(0.25));
        OnePole damp;
        damp.set(4000.0);
        Pcm line(in.size() + d, 0.0f);   // line[i + d] = what comes out d frames after i went in
        for (size_t i = 0; i < in.size(); ++i) {
            out[i] = line[i];
            line[i + d] = in[i] + damp.low(line[i]) * 0.5f;
        }
    });
    for (size_t i = 0; i < n; ++i) ASSERT_NEAR(echoed[i], echo_reference[i], 1e-3f) << i;
}

TEST(LoopTools, LimiterHoldsTheCeilingAndJoinsAtTheSeam) {
    const size_t n = 20000;
    Pcm loop = test_loop(n);
    for (size_t i = 0; i < n; ++i) loop[i] += 0.3f * std::sin(float(i) * 0.05f);
    const Pcm before = loop;
    float lowest = limit_loop(loop, 0.4f);
    EXPECT_LT(lowest, 1.0f);
    EXPECT_LE(peak_of(loop), 0.4f + 1e-6f);
    // The gain curve is continuous round the seam: the peak at the end pulls the start down too.
    float gain_end = loop[n - 1] / before[n - 1];
    float gain_start = loop[0] / before[0];
    EXPECT_NEAR(gain_end, gain_start, 0.01f);
    EXPECT_LT(gain_start, 0.95f);
}

}  // namespace

#include "assetgen/music_local.h"

namespace {

TEST(Melodies, StayInTheirRangeAndLandOnChordTonesOnTheDownbeat) {
    struct Case { int track, density, low, high; };
    const Case cases[] = {{1, 0, 10, 19}, {2, 1, 7, 16}, {11, 1, 12, 21}, {15, 1, 12, 21}, {20, 2, 14, 23}, {4, 0, 3, 10}};
    for (const Case& c : cases) {
        const TrackPlan& plan = track_plan(c.track);
        SCOPED_TRACE(plan.file_stem);
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            std::vector<NoteEvent> notes = make_melody(plan, 8, 8, c.density, c.low, c.high, seed);
            ASSERT_FALSE(notes.empty());
            double previous = -1.0;
            for (const NoteEvent& n : notes) {
                EXPECT_GE(n.degree, c.low - 3);    // a phrase's last note may step just outside
                EXPECT_LE(n.degree, c.high + 3);
                EXPECT_GT(n.beat, previous);
                EXPECT_GE(n.beat, 8.0 * plan.beats_per_bar);
                EXPECT_LT(n.beat, 16.0 * plan.beats_per_bar);
                previous = n.beat;
                const int bar = int(n.beat) / plan.beats_per_bar;
                if (n.beat == bar * plan.beats_per_bar) {
                    EXPECT_TRUE(is_chord_tone(n.degree, chord_at_bar(plan, bar), false)) << n.beat << " " << n.degree;
                }
            }
        }
    }
}

}  // namespace
