// SPDX-License-Identifier: GPL-3.0-or-later
// bench/mixer_share.cpp: the mixer's share of one core with every channel busy (the game music
// and looping samples on the rest), both effect units on, and the spectrum asked for sixty
// times a second as the scene does. The layer runs without a device; the benchmark pulls the
// frames in blocks of the size an output device asks for.
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "bench.h"

namespace {

constexpr int32_t DEVICE_BLOCK = 256;         // frames per device callback, as the layer asks
constexpr int32_t SPECTRUM_PERIOD = 735;      // frames between two pictures at 60 per second
constexpr int32_t SECONDS_PER_RUN = 10;

int16_t block[2 * DEVICE_BLOCK];

int32_t busy_channels() {
    int32_t busy = 0;
    for (int32_t c = 0; c < SOUND_CHANNELS; ++c) busy += sound_is_playing(c) ? 1 : 0;
    return busy;
}

}  // namespace

void bench_mixer(const BenchOptions&) {
    std::printf("\n== Mixer (no device; %d s of 44100 Hz stereo a run, blocks of %d frames) ==\n",
                SECONDS_PER_RUN, DEVICE_BLOCK);
    if (!sound_started()) {
        std::printf("sound layer not started\n");
        return;
    }
    change_track(1);

    // A second of a chord with some noise in it, so every channel has real work.
    std::vector<int16_t> tone(SOUND_MIX_RATE);
    uint32_t noise = 12345u;
    for (size_t i = 0; i < tone.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / SOUND_MIX_RATE;
        const double v = 0.3 * std::sin(2.0 * M_PI * 220.0 * t) + 0.2 * std::sin(2.0 * M_PI * 331.0 * t) +
                         0.05 * (static_cast<double>(noise >> 16) / 32768.0 - 1.0);
        tone[i] = static_cast<int16_t>(v * 32767.0);
    }
    const int32_t sample = sound_create_sample(tone.data(), static_cast<int32_t>(tone.size()), SOUND_MIX_RATE);
    std::vector<int32_t> started;
    for (int32_t i = 0; i < SOUND_CHANNELS + 8; ++i) {
        const int32_t channel = sound_play_sample(SOUND_ANY_CHANNEL, sample);
        if (channel < 0) break;
        sound_set_loop_mode(channel, LOOP_BACK_AND_FORTH);
        sound_set_frequency(channel, 30000 + 997 * i);   // resampling on every channel
        started.push_back(channel);
    }
    static_level.store(40.0f);
    set_effect_unit(lowpass_unit, true);
    set_effect_unit(static_unit, true);
    const int32_t busy = busy_channels();

    std::vector<double> shares, spectrum_shares;
    const int32_t blocks = SECONDS_PER_RUN * SOUND_MIX_RATE / DEVICE_BLOCK;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        double mixing = 0.0, spectrum = 0.0;
        int32_t since_picture = 0;
        for (int32_t b = 0; b < blocks; ++b) {
            const double a = now_seconds();
            sound_mix_frames(block, DEVICE_BLOCK);
            const double m = now_seconds();
            mixing += m - a;
            since_picture += DEVICE_BLOCK;
            while (since_picture >= SPECTRUM_PERIOD) {
                since_picture -= SPECTRUM_PERIOD;
                const double s = now_seconds();
                sound_spectrum();
                spectrum += now_seconds() - s;
            }
        }
        const double audio_seconds = static_cast<double>(blocks) * DEVICE_BLOCK / SOUND_MIX_RATE;
        shares.push_back(100.0 * mixing / audio_seconds);
        spectrum_shares.push_back(100.0 * spectrum / audio_seconds);
    }
    const double share = median_of(shares);
    const double spectrum_share = median_of(spectrum_shares);
    std::printf("  channels playing %d of %d, low-pass and static units on\n", busy, SOUND_CHANNELS);
    std::printf("  mixing (channels and units)    %6.2f %% of one core\n", share);
    std::printf("  spectrum, 60 a second           %6.2f %% of one core (on the drawing thread)\n", spectrum_share);
    std::printf("  together                        %6.2f %%   (target < 2 %%)   %s\n", share + spectrum_share,
                share + spectrum_share < 2.0 ? "met" : "OVER");
    bench_figure("mixer_share_of_core", share + spectrum_share, "%", 2.0, Goal::AT_MOST);

    set_effect_unit(lowpass_unit, false);
    set_effect_unit(static_unit, false);
    static_level.store(0.0f);
    for (int32_t channel : started) sound_set_loop_mode(channel, LOOP_OFF);
    for (int32_t b = 0; b < 3 * SOUND_MIX_RATE / DEVICE_BLOCK; ++b) sound_mix_frames(block, DEVICE_BLOCK);
    close_game_music();
    sound_free_sample(sample);
}
