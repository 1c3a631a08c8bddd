// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/check_recording.cc: reads what a sound server's sink played (raw 16-bit stereo at
// 44100 Hz, as parec writes it) and answers the real-server test's three questions:
//   gaps FILE FROM TO [MS]          no run of exact zeros and no repeated block longer than
//                                   2 ms (or MS) between FROM and TO seconds
//   loudness FILE FROM TO MP3 VOL   the level there is the MP3's own level at volume VOL/255
//                                   (within 6 dB)
//   find FILE FROM TO MP3           the MP3 (a sound effect) starts between FROM and TO
// Each prints what it measured and exits 0 when the answer is yes, 1 when no, 2 on bad input.
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int GAP_FRAMES = RATE * 2 / 1000;   // 2 ms
constexpr double MAX_LEVEL_DIFFERENCE_DB = 6.0;

struct Recording {
    std::vector<int16_t> left, right;
};

bool read_recording(const char* path, Recording& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int16_t frame[2];
    while (std::fread(frame, sizeof frame, 1, f) == 1) {
        out.left.push_back(frame[0]);
        out.right.push_back(frame[1]);
    }
    std::fclose(f);
    return !out.left.empty();
}

// The whole file decoded to mono 16-bit at its own rate (44100 Hz for the game's files).
bool decode_mp3(const char* path, std::vector<int16_t>& out) {
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (!h) return false;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_MONO, 0.0);
    mpg123_format_none(h);
    mpg123_format(h, RATE, MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path) != MPG123_OK) {
        mpg123_delete(h);
        return false;
    }
    int16_t chunk[4096];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(h, reinterpret_cast<unsigned char*>(chunk), sizeof chunk, &done);
        out.insert(out.end(), chunk, chunk + done / sizeof(int16_t));
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(h);
    mpg123_delete(h);
    return !out.empty();
}

double rms_db(const int16_t* v, size_t n) {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += double(v[i]) * v[i];
    const double rms = std::sqrt(sum / double(n ? n : 1)) / 32768.0;
    return 20.0 * std::log10(rms > 1e-9 ? rms : 1e-9);
}

// Frames [from, to) of the recording, clamped to it.
bool span(const Recording& r, double from_s, double to_s, size_t& from, size_t& to) {
    from = size_t(from_s < 0 ? 0 : from_s * RATE);
    to = size_t(to_s * RATE);
    if (to > r.left.size()) to = r.left.size();
    return from + RATE / 10 < to;
}

// `allowed_frames`: the longest break that passes (GAP_FRAMES unless the caller allows more).
int check_gaps(const Recording& r, size_t from, size_t to, size_t allowed_frames) {
    // Exact zeros on both channels: the sink got nothing from the game's stream.
    size_t zero_run = 0, longest_zero = 0, longest_zero_at = 0;
    for (size_t i = from; i < to; ++i) {
        zero_run = (r.left[i] == 0 && r.right[i] == 0) ? zero_run + 1 : 0;
        if (zero_run > longest_zero) {
            longest_zero = zero_run;
            longest_zero_at = i + 1 - zero_run;
        }
    }
    // A block heard twice: a 2 ms window of sound equal to one earlier in the last second.
    // The music never repeats itself sample for sample that soon; a device that ran dry and
    // played its last buffer again does.
    std::unordered_map<uint64_t, size_t> seen;
    size_t repeat_run = 0, longest_repeat = 0, longest_repeat_at = 0;
    size_t last_repeat_end = 0;
    for (size_t i = from; i + GAP_FRAMES <= to; ++i) {
        uint64_t hash = 1469598103934665603ull;
        double energy = 0.0;
        for (size_t k = i; k < i + GAP_FRAMES; ++k) {
            hash = (hash ^ uint16_t(r.left[k])) * 1099511628211ull;
            hash = (hash ^ uint16_t(r.right[k])) * 1099511628211ull;
            energy += double(r.left[k]) * r.left[k];
        }
        if (energy / GAP_FRAMES < 100.0) continue;   // too quiet for a repeat to mean anything
        auto found = seen.find(hash);
        bool repeated = false;
        if (found != seen.end() && i - found->second <= size_t(RATE)) {
            const size_t j = found->second;
            repeated = std::memcmp(&r.left[j], &r.left[i], GAP_FRAMES * sizeof(int16_t)) == 0 &&
                       std::memcmp(&r.right[j], &r.right[i], GAP_FRAMES * sizeof(int16_t)) == 0;
        }
        seen[hash] = i;
        if (repeated) {
            repeat_run = (last_repeat_end == i + GAP_FRAMES - 1) ? repeat_run + 1 : GAP_FRAMES;
            last_repeat_end = i + GAP_FRAMES;
            if (repeat_run > longest_repeat) {
                longest_repeat = repeat_run;
                longest_repeat_at = i + GAP_FRAMES - repeat_run;
            }
        }
    }
    std::printf("longest exact-zero run %.2f ms at %.3f s; longest repeated run %.2f ms at %.3f s\n",
                1000.0 * double(longest_zero) / RATE, double(longest_zero_at) / RATE,
                1000.0 * double(longest_repeat) / RATE, double(longest_repeat_at) / RATE);
    const bool ok = longest_zero <= allowed_frames && longest_repeat <= allowed_frames;
    return ok ? 0 : 1;
}

int check_loudness(const Recording& r, size_t from, size_t to, const char* mp3, double volume) {
    std::vector<int16_t> track;
    if (!decode_mp3(mp3, track)) return 2;
    std::vector<int16_t> mono(to - from);
    for (size_t i = from; i < to; ++i) mono[i - from] = int16_t((int32_t(r.left[i]) + r.right[i]) / 2);
    const double heard = rms_db(mono.data(), mono.size());
    const double expected = rms_db(track.data(), track.size()) + 20.0 * std::log10(volume / 255.0);
    std::printf("level %.1f dBFS, the track at this volume %.1f dBFS\n", heard, expected);
    return std::fabs(heard - expected) <= MAX_LEVEL_DIFFERENCE_DB ? 0 : 1;
}

// The effect is found by its shape: the normalised correlation of the recording with the
// decoded effect, best over every start in the window. The music under it only lowers the
// score: the effect over the menu music scores 0.5 to 0.9, the music alone below 0.1 and the
// menu's other glitch sounds about 0.25.
int find_effect(const Recording& r, size_t from, size_t to, const char* mp3) {
    std::vector<int16_t> effect;
    if (!decode_mp3(mp3, effect)) return 2;
    const size_t n = effect.size() < size_t(RATE / 5) ? effect.size() : size_t(RATE / 5);
    double effect_energy = 0.0;
    for (size_t k = 0; k < n; ++k) effect_energy += double(effect[k]) * effect[k];
    double best = 0.0;
    size_t best_at = from;
    for (size_t i = from; i < to && i + n <= r.left.size(); ++i) {
        double dot = 0.0, energy = 0.0;
        for (size_t k = 0; k < n; ++k) {
            const double v = 0.5 * (double(r.left[i + k]) + r.right[i + k]);
            dot += v * effect[k];
            energy += v * v;
        }
        const double score = dot / std::sqrt(effect_energy * energy + 1.0);
        if (score > best) {
            best = score;
            best_at = i;
        }
    }
    std::printf("effect found at %.3f s, correlation %.2f\n", double(best_at) / RATE, best);
    return best >= 0.4 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s gaps|loudness|find FILE FROM TO [MP3 [VOLUME]]\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    Recording r;
    if (!read_recording(argv[2], r)) {
        std::fprintf(stderr, "no recording in %s\n", argv[2]);
        return 2;
    }
    size_t from = 0, to = 0;
    if (!span(r, std::atof(argv[3]), std::atof(argv[4]), from, to)) {
        std::fprintf(stderr, "the recording (%.2f s) does not cover %s..%s s\n",
                     double(r.left.size()) / RATE, argv[3], argv[4]);
        return 2;
    }
    if (what == "gaps") {
        const double allowed_ms = argc >= 6 ? std::atof(argv[5]) : 2.0;
        const size_t allowed = std::max(size_t(GAP_FRAMES), size_t(allowed_ms * RATE / 1000.0));
        return check_gaps(r, from, to, allowed);
    }
    if (what == "loudness" && argc >= 7) return check_loudness(r, from, to, argv[5], std::atof(argv[6]));
    if (what == "find" && argc >= 6) return find_effect(r, from, to, argv[5]);
    std::fprintf(stderr, "unknown question %s\n", what.c_str());
    return 2;
}
