// SPDX-License-Identifier: GPL-3.0-or-later
// tests/audio/test_sound_layer.cpp: the sound layer without a device: mixed frames pulled by
// hand and checked (samples, channels, streams, units, spectrum, tags).
#include "audio/sound_layer.h"
#include "audio/sound_local.h"
#include "audio_fixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fixtures::TempDir;

std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    sound_mix_frames(out.data(), frames);
    return out;
}

std::vector<int16_t> left_of(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i];
    return out;
}

// The mixer works in blocks of this many frames: a change made between two pulls is heard
// from the next block on.
const int32_t BLOCK = sound_effect_buffer_frames();

std::vector<int16_t> constant(int32_t count, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(count), value);
}

class SoundLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sound_start(false)); }
    void TearDown() override { sound_close(); }
    int32_t sample(const std::vector<int16_t>& data, int32_t rate = SOUND_MIX_RATE) {
        int32_t s = sound_create_sample(data.data(), int32_t(data.size()), rate);
        EXPECT_NE(s, 0);
        return s;
    }
};

TEST(SoundLayerStopped, EveryCallIsHarmlessBeforeStart) {
    ASSERT_FALSE(sound_started());
    int16_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(sound_create_sample(data, 4, 44100), 0);
    EXPECT_EQ(sound_load_sample("nothing.mp3"), 0);
    EXPECT_EQ(sound_open_stream("nothing.mp3"), 0);
    EXPECT_EQ(sound_play_sample(SOUND_ANY_CHANNEL, 1), -1);
    EXPECT_EQ(sound_play_stream_paused(1), -1);
    EXPECT_FALSE(sound_is_playing(0));
    EXPECT_EQ(sound_create_unit([](void*, void* c, int32_t, void*) { return c; }, 1, nullptr), 0);
    sound_set_volume(0, 10);
    sound_set_frequency(0, 10);
    sound_set_loop_mode(0, LOOP_BACK_AND_FORTH);
    sound_set_paused(0, true);
    sound_set_unit_active(1, true);
    sound_free_sample(1);
    sound_close_stream(1);
    const uint8_t* tag = nullptr;
    int32_t length = 0;
    EXPECT_FALSE(sound_find_tag_frame(1, "TIT2", &tag, &length));
    const float* spectrum = sound_spectrum();
    for (int32_t k = 0; k < SPECTRUM_BINS; ++k) EXPECT_EQ(spectrum[k], 0.0f);
    sound_close();
}

TEST_F(SoundLayer, SamplePlaysOnceAndEnds) {
    std::vector<int16_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(100 * i - 15000);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample(ramp));
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(sound_is_playing(channel));
    std::vector<int16_t> out = mix(2048);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ASSERT_EQ(out[2 * i], ramp[i]) << i;
        ASSERT_EQ(out[2 * i + 1], ramp[i]) << i;
    }
    for (size_t i = 2 * ramp.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(sound_is_playing(channel));
}

TEST_F(SoundLayer, DoubleFrequencyPlaysEverySecondSourceFrame) {
    std::vector<int16_t> tone = fixtures::sine(4000, 441.0, 12000.0);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample(tone));
    sound_set_frequency(channel, 2 * SOUND_MIX_RATE);
    std::vector<int16_t> out = left_of(mix(3000));
    for (size_t f = 0; f < 2000; ++f) ASSERT_EQ(out[f], tone[2 * f]) << f;
    for (size_t f = 2000; f < out.size(); ++f) ASSERT_EQ(out[f], 0) << f;
}

TEST_F(SoundLayer, HalfFrequencyInterpolatesBetweenFrames) {
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample({0, 1000, 3000}));
    sound_set_frequency(channel, SOUND_MIX_RATE / 2);
    std::vector<int16_t> out = left_of(mix(8));
    std::vector<int16_t> expect = {0, 500, 1000, 2000, 3000, 0, 0, 0};
    EXPECT_EQ(out, expect);
}

// A fast ball's bounce asks for many times a sample's own rate: every rate is played as asked,
// also far above four times the mixing rate.
TEST_F(SoundLayer, HighRatesPlayAtTheRateAskedFor) {
    const int32_t rates[] = {176400, 176401, 400000, 763834, 2000000};
    std::vector<int16_t> ramp(30000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    const int32_t s = sample(ramp);
    for (int32_t rate : rates) {
        SCOPED_TRACE(rate);
        const int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
        sound_set_frequency(channel, rate);
        const std::vector<int16_t> out = left_of(mix(8192));
        const double step = double(rate) / SOUND_MIX_RATE;
        const int32_t heard = int32_t(std::ceil((ramp.size() - 1) / step));
        for (int32_t f = 0; f < heard; ++f) ASSERT_NEAR(out[size_t(f)], f * step, 1.0) << f;
        for (size_t f = size_t(heard) + 1; f < out.size(); ++f) ASSERT_EQ(out[f], 0) << f;
        EXPECT_FALSE(sound_is_playing(channel));
    }
}

TEST_F(SoundLayer, VolumeAndMasterVolumeScaleSamples) {
    struct Case { int32_t volume; int32_t master; int16_t expect; };
    const Case cases[] = {{255, 255, 10200}, {0, 255, 0}, {51, 255, 2040}, {255, 51, 2040},
                          {51, 51, 408}, {255, 0, 0}, {300, -5, 0}};
    int32_t s = sample(constant(BLOCK, 10200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume * 1000 + c.master);
        sound_set_sample_master_volume(c.master);
        int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
        sound_set_volume(channel, c.volume);
        std::vector<int16_t> out = mix(BLOCK);
        EXPECT_NEAR(out[0], c.expect, 1);
        EXPECT_NEAR(out[2 * BLOCK - 1], c.expect, 1);
        EXPECT_FALSE(sound_is_playing(channel));
    }
}

TEST_F(SoundLayer, MasterVolumeLeavesStreamsAlone) {
    TempDir dir;
    fixtures::write_file(dir.file("s.mp3"), fixtures::encode_mp3(fixtures::sine(20000, 500.0, 9000.0)));
    int32_t stream = sound_open_stream(dir.file("s.mp3").c_str());
    int32_t channel = sound_play_stream_paused(stream);
    sound_set_paused(channel, false);
    std::vector<int16_t> loud = mix(BLOCK);
    sound_rewind_stream(stream);
    sound_set_sample_master_volume(0);
    std::vector<int16_t> again = mix(BLOCK);
    for (size_t i = 0; i < loud.size(); ++i) ASSERT_NEAR(again[i], loud[i], 2) << i;
}

TEST_F(SoundLayer, FixedChannelCutsOffItsOldSound) {
    int32_t first = sample(constant(20000, 1000));
    int32_t second = sample(constant(20000, 3000));
    int32_t a = sound_play_sample(31, first);
    EXPECT_EQ(mix(BLOCK)[0], 1000);
    int32_t b = sound_play_sample(31, second);
    EXPECT_EQ(a & 31, 31);
    EXPECT_EQ(b & 31, 31);
    EXPECT_FALSE(sound_is_playing(a));   // the old handle no longer reaches channel 31
    EXPECT_TRUE(sound_is_playing(b));
    EXPECT_TRUE(sound_is_playing(31));
    sound_set_volume(a, 0);              // a stale handle leaves the new sound alone
    std::vector<int16_t> out = mix(BLOCK);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[2 * BLOCK - 1], 3000);
}

TEST_F(SoundLayer, AnyChannelTakesFreeChannelsAndStopsWhenAllAreBusy) {
    int32_t s = sample(constant(20000, 10));
    for (int32_t i = 0; i < SOUND_CHANNELS; ++i) {
        int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
        ASSERT_EQ(channel & 31, i);
    }
    EXPECT_EQ(sound_play_sample(SOUND_ANY_CHANNEL, s), -1);
}

TEST_F(SoundLayer, BackAndForthLoopsAndLoopOffFinishesThePass) {
    std::vector<int16_t> ramp(10);
    for (int i = 0; i < 10; ++i) ramp[size_t(i)] = int16_t(1000 * i);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample(ramp));
    sound_set_loop_mode(channel, LOOP_BACK_AND_FORTH);
    // 0..9 up, 8..0 down, 1..9 up again: a period of 18 frames.
    auto bounce = [](int32_t f) { int32_t phase = f % 18; return 1000 * (phase <= 9 ? phase : 18 - phase); };
    // Whole blocks up to one that ends on a downward pass.
    int32_t first = BLOCK;
    while (first % 18 <= 9) first += BLOCK;
    std::vector<int16_t> out = left_of(mix(first));
    for (int32_t f = 0; f < first; ++f) ASSERT_EQ(out[size_t(f)], bounce(f)) << f;
    // The next block begins on a downward pass; looping off lets it run down to 0, then stop.
    sound_set_loop_mode(channel, LOOP_OFF);
    EXPECT_TRUE(sound_is_playing(channel));
    out = left_of(mix(BLOCK));
    int32_t f = 0;
    for (; bounce(first + f) != 0; ++f) ASSERT_EQ(out[size_t(f)], bounce(first + f)) << f;
    for (; f < BLOCK; ++f) ASSERT_EQ(out[size_t(f)], 0) << f;
    EXPECT_FALSE(sound_is_playing(channel));
}

TEST_F(SoundLayer, PausedChannelCountsAsPlayingAndResumesInPlace) {
    std::vector<int16_t> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample(ramp));
    EXPECT_EQ(left_of(mix(BLOCK))[BLOCK - 1], BLOCK - 1);
    sound_set_paused(channel, true);
    std::vector<int16_t> quiet = mix(2 * BLOCK);
    EXPECT_TRUE(sound_is_playing(channel));
    for (int16_t v : quiet) ASSERT_EQ(v, 0);
    sound_set_paused(channel, false);
    std::vector<int16_t> out = left_of(mix(10));
    EXPECT_EQ(out[0], BLOCK);
    EXPECT_EQ(out[9], BLOCK + 9);
}

TEST_F(SoundLayer, FreeingASampleStopsItsChannels) {
    int32_t s = sample(constant(100000, 500));
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
    sound_free_sample(s);
    EXPECT_FALSE(sound_is_playing(channel));
    EXPECT_EQ(sound_play_sample(SOUND_ANY_CHANNEL, s), -1);
    std::vector<int16_t> out = mix(2048);
    EXPECT_EQ(out[3000], 0);
}

// Units that leave a trace: one adds 100, one doubles, in the float format of the mixer.
int32_t calls_seen_frames = 0;
void* add_hundred(void*, void* current, int32_t frames, void* user) {
    calls_seen_frames = frames;
    const float* in = static_cast<const float*>(current);
    float* out = static_cast<float*>(user);
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = in[i] + 100.0f;
    return out;
}
void* double_it(void*, void* current, int32_t frames, void* user) {
    const float* in = static_cast<const float*>(current);
    float* out = static_cast<float*>(user);
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = in[i] * 2.0f;
    return out;
}

TEST_F(SoundLayer, UnitsRunInAscendingPriorityAndOnlyWhileOn) {
    ASSERT_EQ(sound_mixer_type(), 5);
    std::vector<float> add_buffer(size_t(sound_effect_buffer_frames() + 256) * 2);
    std::vector<float> double_buffer(add_buffer.size());
    // Created in the opposite order of their priorities.
    int32_t adder = sound_create_unit(add_hundred, 20, add_buffer.data());
    int32_t doubler = sound_create_unit(double_it, 10, double_buffer.data());
    ASSERT_NE(adder, 0);
    ASSERT_NE(doubler, 0);
    struct Case { bool add; bool dbl; int16_t expect; };
    const Case cases[] = {{false, false, 1000}, {true, false, 1100}, {false, true, 2000},
                          {true, true, 2100}};
    sound_play_sample(SOUND_ANY_CHANNEL, sample(constant(100000, 1000)));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.add) * 10 + int(c.dbl));
        sound_set_unit_active(adder, c.add);
        sound_set_unit_active(doubler, c.dbl);
        std::vector<int16_t> out = mix(sound_effect_buffer_frames());
        EXPECT_EQ(out[10], c.expect);
        EXPECT_EQ(out[11], c.expect);
    }
    EXPECT_EQ(calls_seen_frames, sound_effect_buffer_frames());
}

TEST_F(SoundLayer, OutputClampsToSixteenBits) {
    int32_t s = sample(constant(5000, 30000));
    sound_play_sample(SOUND_ANY_CHANNEL, s);
    sound_play_sample(SOUND_ANY_CHANNEL, s);
    std::vector<int16_t> out = mix(100);
    EXPECT_EQ(out[0], 32767);
}

TEST_F(SoundLayer, SpectrumOfASinePeaksInItsBin) {
    struct Case { int32_t bin; double amplitude; };
    const Case cases[] = {{40, 16384.0}, {7, 8192.0}, {300, 24000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bin);
        double hz = c.bin * double(SOUND_MIX_RATE) / (2 * SPECTRUM_BINS);
        int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample(fixtures::sine(20000, hz, c.amplitude)));
        mix(4096);
        const float* spectrum = sound_spectrum();
        int32_t peak = 0;
        for (int32_t k = 1; k < SPECTRUM_BINS; ++k) {
            if (spectrum[k] > spectrum[peak]) peak = k;
        }
        EXPECT_EQ(peak, c.bin);
        EXPECT_NEAR(spectrum[peak], c.amplitude / 32768.0, 0.03);
        EXPECT_LT(spectrum[c.bin + 5], 0.01f);
        sound_free_sample(sound_channel_sample(channel));
    }
}

TEST_F(SoundLayer, MissingOrBrokenFilesLoadAsNothing) {
    TempDir dir;
    fixtures::write_file(dir.file("empty.mp3"), {});
    fixtures::write_file(dir.file("words.mp3"), std::vector<uint8_t>(5000, 'x'));
    std::vector<uint8_t> cut = fixtures::encode_mp3(fixtures::sine(20000, 440.0, 8000.0));
    cut.resize(200);   // the LAME tag frame and no audio
    fixtures::write_file(dir.file("cut.mp3"), cut);
    const char* names[] = {"missing.mp3", "empty.mp3", "words.mp3", "cut.mp3", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sound_load_sample(dir.file(name).c_str()), 0);
        EXPECT_EQ(sound_open_stream(dir.file(name).c_str()), 0);
    }
    EXPECT_EQ(sound_load_sample(nullptr), 0);
}

TEST_F(SoundLayer, LoadedSampleDecodesToTheEncodedLength) {
    TempDir dir;
    std::vector<int16_t> tone = fixtures::sine(12345, 660.0, 10000.0);
    fixtures::write_file(dir.file("tone.mp3"), fixtures::encode_mp3(tone));
    int32_t s = sound_load_sample(dir.file("tone.mp3").c_str());
    ASSERT_NE(s, 0);
    EXPECT_EQ(sound_sample_length(s), 12345);   // gapless: no encoder delay or padding
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
    std::vector<int16_t> out = left_of(mix(12345 + 100));
    double error = 0.0;
    for (size_t i = 2000; i < 10000; ++i) error = std::max(error, std::abs(double(out[i]) - tone[i]));
    EXPECT_LT(error, 800.0);
    EXPECT_FALSE(sound_is_playing(channel));
}

class SoundStream : public SoundLayer {
protected:
    TempDir dir;
    std::vector<int16_t> tone;
    int32_t stream = 0;
    static constexpr int32_t LENGTH = 44100;
    void SetUp() override {
        SoundLayer::SetUp();
        // 441 whole cycles: the tone runs on smoothly from its end to its start.
        tone = fixtures::sine(LENGTH, 441.0, 12000.0);
        ASSERT_TRUE(fixtures::write_file(dir.file("loop.mp3"), fixtures::encode_mp3(tone)));
        stream = sound_open_stream(dir.file("loop.mp3").c_str());
        ASSERT_NE(stream, 0);
    }
};

TEST_F(SoundStream, StartsPausedAndLoopsWithoutAGap) {
    int32_t channel = sound_play_stream_paused(stream);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(sound_is_playing(channel));
    std::vector<int16_t> quiet = mix(3 * BLOCK);
    for (int16_t v : quiet) ASSERT_EQ(v, 0);
    sound_set_paused(channel, false);
    std::vector<int16_t> out = left_of(mix(3 * LENGTH + 1000));
    // Each pass is the whole file again, sample for sample: the period is exactly the file.
    for (int32_t t = 0; t < 2 * LENGTH; ++t) {
        ASSERT_EQ(out[size_t(t + LENGTH)], out[size_t(t)]) << t;
    }
    // No click where the end meets the start: no step there larger than the tone's own.
    int32_t largest_step = 0;
    for (int32_t t = LENGTH / 4; t < 3 * LENGTH / 4; ++t) {
        largest_step = std::max(largest_step, std::abs(out[size_t(t + 1)] - out[size_t(t)]));
    }
    for (int32_t t = LENGTH - 50; t < LENGTH + 50; ++t) {
        ASSERT_LE(std::abs(out[size_t(t + 1)] - out[size_t(t)]), largest_step * 5 / 4 + 30) << t;
    }
    // And the decoded tone is the one encoded.
    for (int32_t t = 2000; t < LENGTH - 2000; t += 97) {
        ASSERT_NEAR(out[size_t(t)], tone[size_t(t)], 900) << t;
    }
}

TEST_F(SoundStream, HighRatesRunThroughTheLoopAtThatRate) {
    const int32_t rates[] = {763834, 3000000};
    for (int32_t rate : rates) {
        SCOPED_TRACE(rate);
        sound_rewind_stream(stream);
        const int32_t channel = sound_play_stream_paused(stream);
        sound_set_frequency(channel, rate);
        sound_set_paused(channel, false);
        const std::vector<int16_t> out = left_of(mix(8192));
        const double step = double(rate) / SOUND_MIX_RATE;
        int32_t checked = 0;
        for (size_t f = 0; f < out.size(); f += 7) {
            const double position = std::fmod(double(f) * step, double(LENGTH));
            const size_t at = size_t(position);
            if (at < 2000 || at >= LENGTH - 2000) continue;   // the encoder's edges
            const double t = position - double(at);
            ASSERT_NEAR(out[f], tone[at] + (tone[at + 1] - tone[at]) * t, 900) << f;
            ++checked;
        }
        EXPECT_GT(checked, 1000);
        EXPECT_TRUE(sound_is_playing(channel));
    }
}

TEST_F(SoundStream, StopKeepsItOpenAndRewindGoesBackToTheStart) {
    int32_t channel = sound_play_stream_paused(stream);
    sound_set_paused(channel, false);
    std::vector<int16_t> first = left_of(mix(3 * BLOCK));
    sound_stop_stream(stream);
    EXPECT_FALSE(sound_is_playing(channel));
    for (int16_t v : mix(2 * BLOCK)) ASSERT_EQ(v, 0);
    // Played again, it goes on from where it stopped.
    channel = sound_play_stream_paused(stream);
    sound_set_paused(channel, false);
    std::vector<int16_t> on = left_of(mix(BLOCK));
    EXPECT_NEAR(on[0], tone[size_t(3 * BLOCK)], 900);
    EXPECT_NEAR(on[size_t(BLOCK / 2)], tone[size_t(3 * BLOCK + BLOCK / 2)], 900);
    // Rewound, it starts from its first sample.
    sound_rewind_stream(stream);
    std::vector<int16_t> again = left_of(mix(3 * BLOCK));
    // A seek from the middle may round a few samples one step differently from a fresh open.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(again[i], first[i], 2) << i;
}

TEST_F(SoundStream, CloseEndsItsChannelAndItsHandle) {
    int32_t channel = sound_play_stream_paused(stream);
    sound_set_paused(channel, false);
    sound_close_stream(stream);
    EXPECT_FALSE(sound_is_playing(channel));
    EXPECT_EQ(sound_play_stream_paused(stream), -1);
    for (int16_t v : mix(2 * BLOCK)) ASSERT_EQ(v, 0);
}

TEST_F(SoundStream, PlayingAgainMovesItToOneChannel) {
    int32_t a = sound_play_stream_paused(stream);
    int32_t b = sound_play_stream_paused(stream);
    EXPECT_FALSE(sound_is_playing(a));
    EXPECT_TRUE(sound_is_playing(b));
}

TEST(SoundLayerDevice, RunsOnSdlsDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(sound_start(true));
    EXPECT_EQ(sound_start_error()[0], '\0');
    // A short device buffer: a sound started between two calls is mixed soon.
    EXPECT_GT(sound_device_buffer_frames(), 0);
    EXPECT_LE(sound_device_buffer_frames(), 1024);
    std::vector<int16_t> data(2000, 100);
    int32_t s = sound_create_sample(data.data(), int32_t(data.size()), 22050);
    int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, s);
    EXPECT_GE(channel, 0);
    sound_set_volume(channel, 10);
    std::vector<int16_t> out(64, 7);
    sound_mix_frames(out.data(), 32);   // the device's thread mixes; a hand pull gets silence
    EXPECT_EQ(out[0], 0);
    sound_close();
    EXPECT_FALSE(sound_started());
    EXPECT_EQ(sound_device_buffer_frames(), 0);
}

// Units created while the device mixes: each checks that the unit before it in the block had
// a lower priority, from the mark that unit left in the first value of the buffer (far above
// anything 32 channels can mix).
constexpr float UNIT_MARK = 1.0e7f;
std::atomic<int32_t> unit_calls{0};
std::atomic<int32_t> units_out_of_order{0};

template <int PRIORITY>
void* mark_priority(void*, void* current, int32_t frames, void* user) {
    const float* in = static_cast<const float*>(current);
    float* out = static_cast<float*>(user);
    if (in[0] >= UNIT_MARK && in[0] > UNIT_MARK + float(PRIORITY)) units_out_of_order.fetch_add(1);
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = in[i];
    out[0] = UNIT_MARK + float(PRIORITY);
    unit_calls.fetch_add(1);
    return out;
}

// The main thread starts, cuts off, frees and closes sounds as fast as it can while SDL's own
// thread mixes them: a start is never lost to a sound ending in the mixer at the same moment,
// a freed sample or closed stream is never read again (the sanitizer builds catch that), and
// nothing waits for long.
TEST(SoundLayerDevice, StartsStopsAndFreesWhileTheDeviceMixes) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fixtures::TempDir dir;
    const std::vector<int16_t> tone = fixtures::sine(8000, 441.0, 8000.0);
    ASSERT_TRUE(fixtures::write_file(dir.file("loop.mp3"), fixtures::encode_mp3(tone)));
    ASSERT_TRUE(sound_start(true));
    const std::vector<int16_t> blip(100, 3000);              // ends inside one block
    const std::vector<int16_t> long_sound(441000, 1000);     // ten seconds: never ends here
    const int32_t short_sample = sound_create_sample(blip.data(), int32_t(blip.size()), 44100);
    int32_t stream = sound_open_stream(dir.file("loop.mp3").c_str());
    ASSERT_NE(stream, 0);
    struct UnitCase { EffectCallback callback; int32_t priority; };
    const UnitCase units[] = {{mark_priority<7>, 7}, {mark_priority<3>, 3}, {mark_priority<9>, 9},
                              {mark_priority<1>, 1}, {mark_priority<5>, 5}, {mark_priority<8>, 8},
                              {mark_priority<2>, 2}, {mark_priority<6>, 6}};
    std::vector<std::vector<float>> unit_buffers;
    unit_buffers.reserve(8);
    int32_t fixed = -1;
    int32_t stream_channel = -1;
    for (int32_t round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int32_t held = sound_create_sample(long_sound.data(), int32_t(long_sound.size()), 44100);
        for (int32_t k = 0; k < 4; ++k) sound_play_sample(SOUND_ANY_CHANNEL, short_sample);
        // Taken from the lowest free channels, the ones the blips end on.
        const int32_t any = sound_play_sample(SOUND_ANY_CHANNEL, held);
        ASSERT_GE(any, 0);
        EXPECT_TRUE(sound_is_playing(any));
        EXPECT_EQ(sound_channel_sample(any), held);
        sound_set_frequency(any, 22050 + round);
        sound_set_volume(any, round & 255);
        sound_set_loop_mode(any, round % 2 ? LOOP_BACK_AND_FORTH : LOOP_OFF);
        const int32_t before = fixed;
        fixed = sound_play_sample(31, held);
        EXPECT_TRUE(sound_is_playing(fixed));
        if (before >= 0) {
            EXPECT_FALSE(sound_is_playing(before));
        }
        if (round % 3 == 0) {
            sound_stop_stream(stream);
            EXPECT_FALSE(sound_is_playing(stream_channel));
            stream_channel = sound_play_stream_paused(stream);
            // Fast, so that decoding keeps the mixer inside the stream for a good while.
            sound_set_frequency(stream_channel, 3000000);
            sound_set_paused(stream_channel, false);
            EXPECT_TRUE(sound_is_playing(stream_channel));
        }
        // Freed and closed a little after a device callback began, while the mixer is likely
        // inside them (decoding the fast stream takes it a good part of a millisecond).
        const int64_t calls = sound_device_timing().calls;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (sound_device_timing().calls == calls && std::chrono::steady_clock::now() < give_up) {
        }
        const auto act = std::chrono::steady_clock::now() + std::chrono::microseconds(40 * (round % 8));
        while (std::chrono::steady_clock::now() < act) {
        }
        if (round % 6 == 5) {
            sound_close_stream(stream);
            EXPECT_FALSE(sound_is_playing(stream_channel));
            stream = sound_open_stream(dir.file("loop.mp3").c_str());
            ASSERT_NE(stream, 0);
        }
        if (round % 40 == 0 && round / 40 < 8) {
            unit_buffers.emplace_back(size_t(sound_effect_buffer_frames() + 256) * 2);
            const UnitCase& u = units[round / 40];
            const int32_t unit = sound_create_unit(u.callback, u.priority, unit_buffers.back().data());
            ASSERT_NE(unit, 0);
            sound_set_unit_active(unit, true);
        }
        sound_free_sample(held);
        EXPECT_FALSE(sound_is_playing(any));
        EXPECT_FALSE(sound_is_playing(fixed));
        EXPECT_EQ(sound_channel_sample(any), 0);
    }
    const int32_t unit_calls_before = unit_calls.load();
    SDL_Delay(100);
    EXPECT_GT(unit_calls.load(), unit_calls_before);   // the device went on mixing to the end
    EXPECT_EQ(units_out_of_order.load(), 0);
    sound_close();
}

// Waits until `done` holds, for at most ten seconds; says whether it held. Every wait on the
// mixing thread goes through here, so a device that stops calling fails the test instead of
// hanging it.
template <typename Done>
bool wait_until(Done done) {
    for (int32_t i = 0; i < 2000; ++i) {
        if (done()) return true;
        SDL_Delay(5);
    }
    return done();
}

// A unit that keeps the mixing thread busy for 30 ms once it is armed: the device's next call
// comes that much late.
std::atomic<bool> hold_mixer{false};
void* stall_once(void*, void* current, int32_t, void*) {
    if (hold_mixer.exchange(false)) SDL_Delay(30);
    return current;
}

TEST(SoundLayerDevice, TimingCountsACallThatCameLate) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(sound_start(true));
    EXPECT_EQ(sound_device_timing().late_calls, 0);
    const int32_t unit = sound_create_unit(stall_once, 1, nullptr);
    sound_set_unit_active(unit, true);
    // Past the first calls, which are not timed.
    ASSERT_TRUE(wait_until([] { return sound_device_timing().calls >= 100; }));
    const SoundDeviceTiming before = sound_device_timing();
    hold_mixer.store(true);
    ASSERT_TRUE(wait_until([&] { return !hold_mixer.load() && sound_device_timing().calls >= before.calls + 4; }));
    const SoundDeviceTiming after = sound_device_timing();
    EXPECT_GE(after.late_calls, before.late_calls + 1);
    EXPECT_GE(after.longest_gap_ms, 30.0);
    EXPECT_GT(after.last_call_ms, before.last_call_ms);
    sound_close();
    EXPECT_EQ(sound_device_timing().calls, 0);
}

// The rhythm that decides when the buffer grows, on a clock the test drives: a 256-frame
// device (5.8 ms) with 12 ms at the server, so late is over 11.6 ms and dry over 17.8 ms.
struct RhythmCase {
    const char* what;
    std::vector<int64_t> gaps_us;   // between the calls that follow the untimed ones
    int64_t late;
    int64_t dry;
    bool wants_larger;
};

TEST(DeviceRhythm, AsksForALargerBufferAfterABreakOrFrequentLateCalls) {
    std::vector<int64_t> far_apart;
    for (int32_t late = 0; late < 3; ++late) {
        far_apart.push_back(12000);
        far_apart.insert(far_apart.end(), 1050, 5805);
    }
    const std::vector<RhythmCase> cases = {
        {"steady calls", std::vector<int64_t>(2000, 5805), 0, 0, false},
        {"early and late by turns, never two periods", {5805, 1000, 10600, 5805, 11500, 200}, 0, 0, false},
        {"one call late, the server still covered it", {5805, 12000, 5805}, 1, 0, false},
        {"two late calls", {12000, 5805, 17000, 5805}, 2, 0, false},
        {"three late calls within ten seconds", {12000, 5805, 14000, 5805, 12500}, 3, 0, true},
        {"three late calls, but six seconds apart", far_apart, 3, 0, false},
        {"one call after the server ran dry", {5805, 26900, 5805}, 1, 1, true},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRhythm r(256, 12, SOUND_MIX_RATE);
        int64_t now = 1000000;
        // The first calls fill the server: however they come, they are not timed.
        for (int64_t i = 0; i < DeviceRhythm::UNTIMED_CALLS; ++i) {
            now += i % 2 ? 40000 : 10;
            EXPECT_EQ(r.note_call(now), 0);
        }
        for (int64_t gap : c.gaps_us) {
            now += gap;
            EXPECT_EQ(r.note_call(now), gap);
        }
        EXPECT_EQ(r.late_calls, c.late);
        EXPECT_EQ(r.dry_calls, c.dry);
        EXPECT_EQ(r.wants_larger, c.wants_larger);
    }
    // Each step holds more at the server than the one before and never takes shorter calls.
    for (int32_t step = 1; step < BUFFER_STEP_COUNT; ++step) {
        EXPECT_GT(BUFFER_STEPS[step].server_ms, BUFFER_STEPS[step - 1].server_ms);
        EXPECT_GE(BUFFER_STEPS[step].device_frames, BUFFER_STEPS[step - 1].device_frames);
    }
}

// A loud tone's share of the spectrum: the layer's record of what the device mixed lately.
float spectrum_energy() {
    const float* bins = sound_spectrum();
    float sum = 0.0f;
    for (int32_t k = 0; k < SPECTRUM_BINS; ++k) sum += bins[k];
    return sum;
}

// Waits until the device has mixed `calls` more callbacks (or a second has passed).
void wait_for_calls(int64_t calls) {
    const int64_t until = sound_device_timing().calls + calls;
    for (int32_t i = 0; i < 200 && sound_device_timing().calls < until; ++i) SDL_Delay(5);
}

// The mixing thread kept off for longer than the server holds: the next frame's check re-opens
// the device one step larger, and what played goes on playing from where it was.
TEST(SoundLayerDevice, ABreakGrowsTheBufferAndTheSoundsPlayOn) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("PULSE_LATENCY_MSEC");
    ASSERT_TRUE(sound_start(true));
    SoundDeviceTiming t = sound_device_timing();
    EXPECT_EQ(t.buffer_step, 0);
    EXPECT_EQ(t.server_buffer_ms, BUFFER_STEPS[0].server_ms);
    ASSERT_NE(std::getenv("PULSE_LATENCY_MSEC"), nullptr);
    EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), std::to_string(BUFFER_STEPS[0].server_ms));

    std::vector<int16_t> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(i / 50 % 2 ? 12000 : -12000);
    const int32_t sample = sound_create_sample(tone.data(), int32_t(tone.size()), SOUND_MIX_RATE);
    const int32_t looping = sound_play_sample(SOUND_ANY_CHANNEL, sample);
    sound_set_loop_mode(looping, LOOP_BACK_AND_FORTH);
    const int32_t unit = sound_create_unit(stall_once, 1, nullptr);
    sound_set_unit_active(unit, true);
    ASSERT_TRUE(wait_until([] { return sound_device_timing().calls >= DeviceRhythm::UNTIMED_CALLS + 10; }));

    sound_keep_device();   // a steady rhythm: nothing changes
    if (sound_device_timing().buffer_step != 0) {
        // The dummy device is a thread of SDL's that sleeps between calls; on a machine too busy
        // to wake it in time it breaks off on its own, and the step it grew to is not ours to test.
        sound_close();
        GTEST_SKIP() << "the dummy device did not keep time on this busy machine";
    }
    hold_mixer.store(true);
    ASSERT_TRUE(wait_until([] { return !hold_mixer.load(); }));
    wait_for_calls(4);
    t = sound_device_timing();
    EXPECT_GE(t.dry_calls, 1);
    sound_keep_device();
    t = sound_device_timing();
    EXPECT_EQ(t.buffer_step, 1);
    EXPECT_EQ(t.server_buffer_ms, BUFFER_STEPS[1].server_ms);
    EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), std::to_string(BUFFER_STEPS[1].server_ms));
    EXPECT_GE(sound_device_buffer_frames(), BUFFER_STEPS[1].device_frames);

    // The channel, its loop and the unit are the layer's: the new device mixes them on.
    EXPECT_TRUE(sound_is_playing(looping));
    EXPECT_EQ(sound_channel_sample(looping), sample);
    wait_for_calls(20);
    EXPECT_GT(spectrum_energy(), 0.5f);
    EXPECT_GT(sound_device_timing().calls, t.calls);
    // The new device mixes what changes from now on: a stop, then a new start.
    sound_set_volume(looping, 0);
    wait_for_calls(20);
    EXPECT_LT(spectrum_energy(), 0.01f);
    const int32_t again = sound_play_sample(SOUND_ANY_CHANNEL, sample);
    EXPECT_NE(again, looping);
    wait_for_calls(10);
    EXPECT_GT(spectrum_energy(), 0.5f);
    sound_set_volume(looping, 255);
    sound_keep_device();   // no new break: it stays
    EXPECT_EQ(sound_device_timing().buffer_step, 1);
    EXPECT_GT(sound_device_timing().calls, t.calls);

    // At the cap a break changes nothing more.
    ASSERT_TRUE(sound_use_buffer_step(BUFFER_STEP_COUNT - 1));
    ASSERT_TRUE(wait_until([&] { return sound_device_timing().calls >= t.calls + DeviceRhythm::UNTIMED_CALLS + 20; }));
    hold_mixer.store(true);
    ASSERT_TRUE(wait_until([] { return !hold_mixer.load(); }));
    wait_for_calls(4);
    sound_keep_device();
    EXPECT_EQ(sound_device_timing().buffer_step, BUFFER_STEP_COUNT - 1);
    EXPECT_TRUE(sound_is_playing(looping));
    EXPECT_FALSE(sound_use_buffer_step(BUFFER_STEP_COUNT));
    sound_close();
    EXPECT_EQ(sound_device_timing().buffer_step, 0);
}

std::vector<int16_t> read_left_channel(const std::string& path) {
    std::vector<int16_t> left;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return left;
    int16_t frame[2];
    while (std::fread(frame, sizeof frame, 1, f) == 1) left.push_back(frame[0]);
    std::fclose(f);
    return left;
}

// Where two devices may be open at once (SDL's disk driver, like a sound server), the new one
// takes the mix over where the old one left it: what the old device wrote, then what the new
// one wrote, is the sound with no frame lost or doubled. Each device writes to its own file.
TEST(SoundLayerDevice, ALargerDeviceGoesOnFromTheOldOnesLastFrame) {
    fixtures::TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("first.raw").c_str(), 1);
    unsetenv("PULSE_LATENCY_MSEC");
    ASSERT_TRUE(sound_start(true));
    // A ramp 1, 2, 3, ... played at its own rate comes out value for value.
    constexpr int32_t RAMP = 30000;
    std::vector<int16_t> ramp(RAMP);
    for (int32_t i = 0; i < RAMP; ++i) ramp[size_t(i)] = int16_t(i + 1);
    const int32_t sample = sound_create_sample(ramp.data(), RAMP, SOUND_MIX_RATE);
    const int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample);
    ASSERT_GE(channel, 0);
    wait_for_calls(20);
    setenv("SDL_DISKAUDIOFILE", dir.file("second.raw").c_str(), 1);
    ASSERT_TRUE(sound_use_buffer_step(1));
    wait_for_calls(20);
    EXPECT_TRUE(sound_is_playing(channel));
    sound_close();
    unsetenv("SDL_DISKAUDIOFILE");

    // Non-zero frames: the first device's run ends, the second's begins, nothing in between.
    auto sounding = [](const std::vector<int16_t>& left) {
        std::vector<int16_t> out;
        for (int16_t v : left) {
            if (v != 0) out.push_back(v);
        }
        return out;
    };
    const std::vector<int16_t> first = sounding(read_left_channel(dir.file("first.raw")));
    const std::vector<int16_t> second = sounding(read_left_channel(dir.file("second.raw")));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    std::vector<int16_t> heard = first;
    heard.insert(heard.end(), second.begin(), second.end());
    ASSERT_LE(heard.size(), size_t(RAMP));
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], int16_t(i + 1)) << "frame " << i << " of " << first.size() << " + " << second.size();
    }
}

// A player's own server buffer is left as it is.
TEST(SoundLayerDevice, APlayersOwnServerBufferIsKept) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PULSE_LATENCY_MSEC", "33", 1);
    ASSERT_TRUE(sound_start(true));
    EXPECT_EQ(sound_device_timing().server_buffer_ms, 0);
    ASSERT_TRUE(sound_use_buffer_step(2));
    EXPECT_STREQ(std::getenv("PULSE_LATENCY_MSEC"), "33");
    EXPECT_EQ(sound_device_timing().server_buffer_ms, 0);
    sound_close();
    unsetenv("PULSE_LATENCY_MSEC");
}

// --- tags --------------------------------------------------------------------------------

struct TagCase {
    const char* what;
    std::vector<uint8_t> tag;
    const char* name;
    bool found;
    std::vector<uint8_t> content;
};

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int v : list) out.push_back(uint8_t(v));
    return out;
}

TEST(TagFrames, ParsesFramesOfBothVersionsAndRefusesDamage) {
    using fixtures::Frame;
    using fixtures::id3v2_tag;
    std::vector<uint8_t> big(300, 'q');   // a size whose synchsafe form differs from plain
    std::vector<uint8_t> title = fixtures::text("Glass");
    auto with_size = [](std::vector<uint8_t> tag, size_t at, std::vector<uint8_t> size) {
        for (size_t i = 0; i < size.size(); ++i) tag[at + i] = size[i];
        return tag;
    };
    std::vector<uint8_t> v3 = id3v2_tag(3, {{"TPE1", big}, {"TIT2", title}}, 20);
    std::vector<uint8_t> v4 = id3v2_tag(4, {{"TPE1", big}, {"TIT2", title}}, 20);
    const TagCase cases[] = {
        {"2.3 second frame", v3, "TIT2", true, title},
        {"2.3 first frame", v3, "TPE1", true, big},
        {"2.4 synchsafe sizes", v4, "TIT2", true, title},
        {"absent frame", v4, "COMM", false, {}},
        {"name too long", v4, "TIT2X", false, {}},
        {"frame past the tag",
         with_size(id3v2_tag(3, {{"TIT2", title}}), 14, bytes({0, 0, 1, 0})), "TIT2", false, {}},
        {"earlier frames survive a damaged one",
         with_size(v3, 10 + 10 + 300 + 4, bytes({0x7F, 0, 0, 0})), "TPE1", true, big},
        {"2.4 size not synchsafe",
         with_size(id3v2_tag(4, {{"TIT2", title}}), 14, bytes({0, 0, 0, 0x86})), "TIT2", false, {}},
        {"tag cut short", std::vector<uint8_t>(v3.begin(), v3.begin() + 330), "TIT2", false, {}},
        {"bad frame name", id3v2_tag(3, {{"ti\x01t", title}, {"TIT2", title}}), "TIT2", false, {}},
        {"2.2 tag", bytes({'I', 'D', '3', 2, 0, 0, 0, 0, 0, 10, 'T', 'T', '2', 0, 0, 2, 0, 'A', 0, 0}),
         "TT2 ", false, {}},
        {"no tag", bytes({0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0}), "TIT2", false, {}},
        {"header only", bytes({'I', 'D', '3', 3, 0}), "TIT2", false, {}},
        {"2.4 data length indicator",
         id3v2_tag(4, {{"TIT2", bytes({0, 0, 0, 3, 0, 'A', 'B'}), 0x0001}}), "TIT2", true,
         bytes({0, 'A', 'B'})},
        {"2.4 unsynchronised frame",
         id3v2_tag(4, {{"TIT2", bytes({0, 0xFF, 0x00, 0xE0, 'A'}), 0x0002}}), "TIT2", true,
         bytes({0, 0xFF, 0xE0, 'A'})},
        {"2.3 unsynchronised tag",
         id3v2_tag(3, {{"TIT2", bytes({0, 0xFF, 0x00, 0xE0, 'B'})}}, 0, 0x80), "TIT2", false, {}},
        {"2.3 compressed frame skipped", id3v2_tag(3, {{"TIT2", title, 0x0080}}), "TIT2", false, {}},
        {"2.3 extended header",
         fixtures::concat(bytes({'I', 'D', '3', 3, 0, 0x40, 0, 0, 0, 10 + 6 + 10}),
                          fixtures::concat(bytes({0, 0, 0, 6, 0, 0, 0, 0, 0, 0}),
                                           bytes({'T', 'I', 'T', '2', 0, 0, 0, 2, 0, 0, 0, 'Z'}))),
         "TIT2", true, bytes({0, 'Z'})},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy, so a read past the data is caught by the address sanitizer.
        std::vector<uint8_t> data(c.tag);
        TagStore store;
        parse_id3v2_tag(data.data(), data.size(), store);
        const TagFrame* frame = find_tag_frame(store, c.name);
        ASSERT_EQ(frame != nullptr, c.found);
        if (!frame) continue;
        std::vector<uint8_t> got(store.content.begin() + frame->offset,
                                 store.content.begin() + frame->offset + frame->length);
        EXPECT_EQ(got, c.content);
    }
}

TEST(TagFrames, UnsynchronisedTagOfVersionThreeIsRestoredWhole) {
    // The whole body is unsynchronised: the frame's size counts the restored bytes.
    std::vector<uint8_t> tag = bytes({'I', 'D', '3', 3, 0, 0x80, 0, 0, 0, 15,
                                      'T', 'I', 'T', '2', 0, 0, 0, 4, 0, 0, 0, 0xFF, 0x00, 0xE0, 'B'});
    TagStore store;
    ASSERT_TRUE(parse_id3v2_tag(tag.data(), tag.size(), store));
    const TagFrame* frame = find_tag_frame(store, "TIT2");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(store.content.begin() + frame->offset,
                                   store.content.begin() + frame->offset + frame->length),
              bytes({0, 0xFF, 0xE0, 'B'}));
}

TEST(TagFrames, RandomDamageNeverReadsPastTheData) {
    std::vector<uint8_t> good = fixtures::id3v2_tag(
        4, {{"TIT2", fixtures::text("Slow tide")}, {"TPE1", fixtures::text("Kolvane")},
            {"COMM", bytes({0, 'e', 'n', 'g', 0, 'h', 'i'}), 0x0003}}, 8);
    uint32_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> damaged = good;
        for (int hits = 0; hits < 3; ++hits) {
            state = state * 1103515245u + 12345u;
            damaged[(state >> 8) % damaged.size()] = uint8_t(state >> 20);
        }
        state = state * 1103515245u + 12345u;
        damaged.resize(damaged.size() - (state >> 16) % 12);
        TagStore store;
        parse_id3v2_tag(damaged.data(), damaged.size(), store);
        for (const TagFrame& f : store.frames) {
            ASSERT_GE(f.offset, 0);
            ASSERT_LE(size_t(f.offset) + size_t(f.length), store.content.size());
        }
    }
}

TEST_F(SoundLayer, StreamTagsComeFromItsFile) {
    TempDir dir;
    std::vector<uint8_t> file = fixtures::concat(
        fixtures::id3v2_tag(3, {{"TIT2", fixtures::text("Frost chimes")}, {"TPE1", fixtures::text("K")}}),
        fixtures::encode_mp3(fixtures::sine(5000, 300.0, 5000.0)));
    fixtures::write_file(dir.file("tagged.mp3"), file);
    int32_t stream = sound_open_stream(dir.file("tagged.mp3").c_str());
    ASSERT_NE(stream, 0);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(sound_find_tag_frame(stream, "TIT2", &data, &length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(length)),
              std::string("\0Frost chimes", 13));
    EXPECT_FALSE(sound_find_tag_frame(stream, "COMM", &data, &length));
    // The tag does not disturb decoding.
    int32_t channel = sound_play_stream_paused(stream);
    sound_set_paused(channel, false);
    std::vector<int16_t> out = mix(4096);
    int32_t loudest = 0;
    for (int16_t v : out) loudest = std::max(loudest, std::abs(int32_t(v)));
    EXPECT_GT(loudest, 3000);
}

}  // namespace
