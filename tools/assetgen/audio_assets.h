// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/audio_assets.h: the audio half of the generator: every track of Data/MP3 and
// every sample of Data/Samples, with the plan of numbered variants per sample set.
#pragma once
#include <string>
#include <vector>

#include "assetgen/synth_core.h"

constexpr int SAMPLE_SET_COUNT = 20;          // sets 1..20, one per game track
constexpr int MAX_SAMPLE_VARIANTS = 10;
constexpr int TRACK_KBPS = -4;         // variable rate, LAME quality 4 (about 100 kbit/s)
constexpr int SAMPLE_KBPS = 128;
constexpr float SAMPLE_CEILING = 0.85f;       // the loudest sample's peak

struct AudioOptions {
    int max_bars = 0;           // > 0: every track cut to at most this many bars (quick runs)
    std::vector<int> tracks;    // tracks to write; empty: all 21
    std::vector<int> sets;      // sample sets to write, 0 = the interface and fixed samples; empty: 0..20
    int threads = 2;            // worker threads; the output does not depend on it
};

bool generate_audio_with(const std::string& data_dir, const AudioOptions& options);

// Families with numbered variants: variant 1 is the file without a number.
enum VariantFamily { VARIANT_SFX = 0, VARIANT_LINE, VARIANT_ROT, VARIANT_QUADRO, VARIANT_FAMILY_COUNT };
extern const char* const VARIANT_FAMILY_STEMS[VARIANT_FAMILY_COUNT];   // "sfx", "line", "rot", "quadro"
int planned_variants(int set, int family);   // 1..10 for sets 1..20: always an unbroken run

// File names below Data/Samples of one set: set 0 gives "se28.mp3" … and "0/gltch01.mp3" …,
// set n gives "n/sfx.mp3", "n/sfx2.mp3", … in a fixed order.
std::vector<std::string> sample_file_names(int set);
// The sound of one file of a set, by stem ("sfx3", "powerbar", "gltch02", "se40"); empty if unknown.
Pcm render_sample(int set, const std::string& stem);
