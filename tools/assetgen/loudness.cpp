// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/loudness.cpp: K-weighting, gated integrated loudness, true peak and the
// loudest short window.
#include "assetgen/loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double step(double x) {   // transposed direct form II
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting at our rate, from their analogue definitions: a shelf of
// about +4 dB above 1.7 kHz (the head's effect) and a high-pass at 38 Hz.
Biquad k_shelf() {
    const double gain_db = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
    const double k = std::tan(SYNTH_PI * fc / SYNTH_RATE);
    const double vh = std::pow(10.0, gain_db / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad k_high_pass() {
    const double q = 0.5003270373238773, fc = 38.13547087602444;
    const double k = std::tan(SYNTH_PI * fc / SYNTH_RATE);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufs_of(double mean_square) { return -0.691 + 10.0 * std::log10(std::max(mean_square, 1e-20)); }

}  // namespace

double integrated_loudness(const Pcm& pcm, bool loop) {
    const size_t n = pcm.size();
    const size_t hop = static_cast<size_t>(0.1 * SYNTH_RATE), block = 4 * hop;
    if (n < block) return -70.0;
    // K-weighted energy per 100 ms hop; a block is four hops. A loop runs the filters over its
    // last second first, and its last blocks run on round its start.
    Biquad shelf = k_shelf(), high = k_high_pass();
    if (loop)
        for (size_t i = n - std::min<size_t>(n, SYNTH_RATE); i < n; ++i) high.step(shelf.step(pcm[i]));
    const size_t span = loop ? n + block : n;
    std::vector<double> hops(span / hop, 0.0);
    for (size_t i = 0; i < hops.size() * hop; ++i) {
        double y = high.step(shelf.step(pcm[i % n]));
        hops[i / hop] += y * y;
    }
    std::vector<double> blocks;
    for (size_t k = 0; k + 3 < hops.size() && (!loop || k * hop < n); ++k)
        blocks.push_back((hops[k] + hops[k + 1] + hops[k + 2] + hops[k + 3]) / static_cast<double>(block));
    auto gated_mean = [&](double threshold_lufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double e : blocks)
            if (lufs_of(e) > threshold_lufs) {
                sum += e;
                ++count;
            }
        return count == 0 ? -1.0 : sum / static_cast<double>(count);
    };
    double absolute = gated_mean(-70.0);
    if (absolute < 0.0) return -70.0;
    double relative = gated_mean(lufs_of(absolute) - 10.0);
    return lufs_of(relative < 0.0 ? absolute : relative);
}

float true_peak(const Pcm& pcm) {
    // Windowed-sinc interpolation at three points between each pair of samples.
    constexpr int TAPS = 12;   // samples each side
    constexpr int PHASES = 4;
    double kernel[PHASES][2 * TAPS];
    for (int p = 0; p < PHASES; ++p) {
        for (int k = 0; k < 2 * TAPS; ++k) {
            double x = (k - TAPS + 1) - static_cast<double>(p) / PHASES;   // distance to the point
            double sinc = x == 0.0 ? 1.0 : std::sin(SYNTH_PI * x) / (SYNTH_PI * x);
            double w = 0.5 + 0.5 * std::cos(SYNTH_PI * x / (TAPS + 0.5));   // Hann
            kernel[p][k] = sinc * w;
        }
    }
    const int64_t n = static_cast<int64_t>(pcm.size());
    const float sample_peak = peak_of(pcm);
    float peak = sample_peak;
    for (int64_t i = 0; i + 1 < n; ++i) {
        // Music overshoots between its samples by a decibel or two, never by 6 dB: where both
        // samples lie below half the loudest, the curve between them cannot be the peak.
        float here = std::max(std::fabs(pcm[static_cast<size_t>(i)]), std::fabs(pcm[static_cast<size_t>(i + 1)]));
        if (here < 0.5f * sample_peak) continue;
        for (int p = 1; p < PHASES; ++p) {
            double y = 0.0;
            for (int k = 0; k < 2 * TAPS; ++k) {
                int64_t j = i + k - TAPS + 1;
                if (j >= 0 && j < n) y += kernel[p][k] * pcm[static_cast<size_t>(j)];
            }
            peak = std::max(peak, static_cast<float>(std::fabs(y)));
        }
    }
    return peak;
}

double loudest_window_db(const Pcm& pcm, double seconds) {
    const size_t window = std::max<size_t>(1, static_cast<size_t>(seconds * SYNTH_RATE));
    const size_t step = std::max<size_t>(1, window / 5);
    Biquad shelf = k_shelf(), high = k_high_pass();
    std::vector<double> prefix(pcm.size() + 1, 0.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        double y = high.step(shelf.step(pcm[i]));
        prefix[i + 1] = prefix[i] + y * y;
    }
    double best = 0.0;
    for (size_t start = 0; start < pcm.size(); start += step) {
        size_t end = std::min(pcm.size(), start + window);
        best = std::max(best, (prefix[end] - prefix[start]) / static_cast<double>(window));
        if (end == pcm.size()) break;
    }
    return lufs_of(best);
}
