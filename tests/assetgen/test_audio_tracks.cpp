// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_audio_tracks.cpp: the whole tracks as the build wrote them into Data/MP3,
// decoded as the game plays them: their lengths, their matched loudness and true peaks, that
// no eight seconds of a track come back nearly unchanged more than twice, and a spectrogram of
// each for a person to look at (test-output/spectrogram_<track>.ppm).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../common/build_dir.h"
#include "assetgen/loudness.h"
#include "assetgen/music_tracks.h"
#include "test_audio_decode.h"

namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT; the size is a power of two. inverse: unscaled.
void fft(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2.0 * M_PI / double(len) * (inverse ? 1.0 : -1.0);
        const Complex step(std::cos(angle), std::sin(angle));
        std::vector<Complex> twiddle(len / 2);
        twiddle[0] = 1.0;
        for (size_t k = 1; k < len / 2; ++k) twiddle[k] = twiddle[k - 1] * step;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                Complex u = a[i + k], v = a[i + k + len / 2] * twiddle[k];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// Box average over `factor` samples: a crude low-pass and a lower rate in one.
std::vector<float> decimate(const std::vector<float>& x, size_t factor) {
    std::vector<float> y(x.size() / factor);
    for (size_t m = 0; m < y.size(); ++m) {
        float s = 0.0f;
        for (size_t k = 0; k < factor; ++k) s += x[m * factor + k];
        y[m] = s / float(factor);
    }
    return y;
}

// Normalised correlation of x[a, a + len) with x[b, b + len), indices round the loop.
double correlation(const std::vector<float>& x, size_t a, size_t b, size_t len) {
    const size_t n = x.size();
    double xy = 0.0, xx = 0.0, yy = 0.0;
    // In runs that wrap round the loop's end in neither index.
    for (size_t k = 0; k < len;) {
        const size_t i = (a + k) % n, j = (b + k) % n;
        const size_t run = std::min({len - k, n - i, n - j});
        const float* p = &x[i];
        const float* q = &x[j];
        float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;   // float partial sums over short stretches
        for (size_t r = 0; r < run; ++r) {
            sxy += p[r] * q[r];
            sxx += p[r] * p[r];
            syy += q[r] * q[r];
            if ((r & 1023) == 1023) {
                xy += sxy; xx += sxx; yy += syy;
                sxy = sxx = syy = 0.0f;
            }
        }
        xy += sxy; xx += sxx; yy += syy;
        k += run;
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

struct Repeats {
    int most_returns = 0;        // the most places any one window comes back at (corr >= 0.98)
    double closest = 0.0;        // the highest correlation of a window with any other place
};

// Every window of `window` seconds, one every `hop` seconds, against every place of the loop
// at least a window away. A first pass at 1/32 of the rate (by FFT) finds the places that
// correlate by 0.6 or more there (the true lag may fall between two of its samples, which costs
// correlation); each is then measured round its lag at 1/4 of the rate, and where that still
// reaches 0.8, at the full rate, where it counts if it reaches 0.98.
Repeats measure_repeats(const std::vector<float>& x, double window, double hop) {
    constexpr size_t COARSE = 32, FINE = 4;
    Repeats result;
    const std::vector<float> y = decimate(x, COARSE), mid = decimate(x, FINE);
    const size_t m = y.size();
    const size_t w = size_t(window * 44100.0 / COARSE), h = size_t(hop * 44100.0 / COARSE);
    if (m < 2 * w) return result;
    size_t p = 1;
    while (p < m + w) p <<= 1;
    std::vector<Complex> track(p, 0.0);
    for (size_t i = 0; i < m + w; ++i) track[i] = y[i % m];
    fft(track, false);
    std::vector<double> energy(m + 1, 0.0);   // energy[t]: of y[t, t + w) round the loop
    {
        double e = 0.0;
        for (size_t k = 0; k < w; ++k) e += double(y[k]) * y[k];
        for (size_t t = 0; t < m; ++t) {
            energy[t] = e;
            e += double(y[(t + w) % m]) * y[(t + w) % m] - double(y[t]) * y[t];
        }
    }
    std::vector<size_t> starts;
    for (size_t s = 0; s < m; s += h) starts.push_back(s);
    // Two windows share one transform: the first as the real part, the second as the imaginary.
    for (size_t pair = 0; pair < starts.size(); pair += 2) {
        const size_t s1 = starts[pair], s2 = pair + 1 < starts.size() ? starts[pair + 1] : s1;
        std::vector<Complex> a(p, 0.0);
        for (size_t k = 0; k < w; ++k) a[k] = Complex(y[(s1 + k) % m], y[(s2 + k) % m]);
        fft(a, false);
        std::vector<Complex> c(p);
        for (size_t k = 0; k < p; ++k) {
            Complex ak = a[k], bk = std::conj(a[(p - k) % p]);
            Complex w1 = 0.5 * (ak + bk), w2 = Complex(0.0, -0.5) * (ak - bk);
            c[k] = std::conj(w1) * track[k] + Complex(0.0, 1.0) * std::conj(w2) * track[k];
        }
        fft(c, true);
        for (int which = 0; which < (s2 != s1 ? 2 : 1); ++which) {
            const size_t s = which == 0 ? s1 : s2;
            struct Peak { double corr; size_t t; };
            std::vector<Peak> peaks;
            for (size_t t = 0; t < m; ++t) {
                size_t d = t > s ? t - s : s - t;
                if (std::min(d, m - d) < w) continue;
                double raw = (which == 0 ? c[t].real() : c[t].imag()) / double(p);
                double corr = raw / std::sqrt(std::max(1e-30, energy[s] * energy[t]));
                if (corr >= 0.6) peaks.push_back({corr, t});
            }
            std::sort(peaks.begin(), peaks.end(), [](const Peak& l, const Peak& r) { return l.corr > r.corr; });
            std::vector<size_t> kept;
            int returns = 0;
            for (const Peak& pk : peaks) {
                bool near = false;
                for (size_t t : kept) {
                    size_t d = t > pk.t ? t - pk.t : pk.t - t;
                    near = near || std::min(d, m - d) < w / 2;
                }
                if (near || kept.size() >= 8) continue;
                kept.push_back(pk.t);
                // The lag at a quarter of the rate, then at the full rate.
                const size_t fm = mid.size(), ratio = COARSE / FINE;
                const size_t a_mid = s * ratio;
                size_t best_mid = pk.t * ratio;
                double best = -1.0;
                for (int d = -int(ratio); d <= int(ratio); ++d) {
                    size_t b = size_t((int64_t(pk.t * ratio) + d + int64_t(fm)) % int64_t(fm));
                    double r = correlation(mid, a_mid, b, w * ratio);
                    if (r > best) { best = r; best_mid = b; }
                }
                result.closest = std::max(result.closest, best);
                if (best < 0.8) continue;
                double full = -1.0;
                for (int d = -int(FINE); d <= int(FINE); ++d) {
                    size_t b = size_t((int64_t(best_mid * FINE) + d + int64_t(x.size())) % int64_t(x.size()));
                    full = std::max(full, correlation(x, s * COARSE, b, w * COARSE));
                }
                result.closest = std::max(result.closest, full);
                if (full >= 0.98) ++returns;
            }
            result.most_returns = std::max(result.most_returns, returns);
        }
    }
    return result;
}

// Time across (one column a second), frequency up (40 Hz to 16 kHz on a log scale), level as
// colour from black through blue and red to yellow and white.
bool write_spectrogram(const std::vector<float>& x, const std::string& path) {
    constexpr size_t FRAME = 2048;
    constexpr int ROWS = 240;
    const size_t columns = x.size() / 44100;
    std::vector<double> hann(FRAME);
    for (size_t i = 0; i < FRAME; ++i) hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / FRAME);
    std::vector<unsigned char> rgb(columns * ROWS * 3);
    for (size_t col = 0; col < columns; ++col) {
        std::vector<double> power(FRAME / 2, 0.0);
        int frames = 0;
        for (size_t at = col * 44100; at + FRAME <= (col + 1) * 44100; at += FRAME, ++frames) {
            std::vector<Complex> a(FRAME);
            for (size_t i = 0; i < FRAME; ++i) a[i] = x[at + i] * hann[i];
            fft(a, false);
            for (size_t k = 0; k < FRAME / 2; ++k) power[k] += std::norm(a[k]);
        }
        for (int row = 0; row < ROWS; ++row) {
            double lo = 40.0 * std::pow(400.0, double(row) / ROWS), hi = 40.0 * std::pow(400.0, double(row + 1) / ROWS);
            size_t k0 = size_t(lo * FRAME / 44100.0), k1 = std::max(k0 + 1, size_t(hi * FRAME / 44100.0));
            double e = 0.0;
            for (size_t k = k0; k < k1 && k < FRAME / 2; ++k) e = std::max(e, power[k]);
            double db = 10.0 * std::log10(e / std::max(1, frames) / (FRAME * FRAME / 16.0) + 1e-12);
            double v = std::clamp((db + 85.0) / 70.0, 0.0, 1.0);
            unsigned char* px = &rgb[((ROWS - 1 - size_t(row)) * columns + col) * 3];
            px[0] = (unsigned char)(255.0 * std::clamp(v * 2.0 - 0.4, 0.0, 1.0));
            px[1] = (unsigned char)(255.0 * std::clamp(v * 2.0 - 1.0, 0.0, 1.0));
            px[2] = (unsigned char)(255.0 * (v < 0.5 ? std::clamp(v * 2.2, 0.0, 1.0) : std::clamp(2.0 - v * 2.0, 0.0, 1.0) + std::clamp(v * 3.0 - 2.0, 0.0, 1.0)));
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%zu %d\n255\n", columns, ROWS);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    return (std::fclose(f) == 0) && ok;
}

std::vector<float> noise(size_t frames, uint32_t seed) {
    std::vector<float> out(frames);
    for (float& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed) / 2147483648.0) * 0.3f;
    }
    return out;
}

TEST(RepeatMeasure, CountsWhereAPassageComesBack) {
    // Half a minute of noise with a nine-second passage at 0, 9, 18 and 27 s: it comes back
    // three times. Copies with a third of fresh noise mixed in (correlation about 0.95) do not
    // count.
    struct Case { float fresh; int returns; };
    for (const Case& c : {Case{0.0f, 3}, Case{0.33f, 0}}) {
        SCOPED_TRACE(c.fresh);
        std::vector<float> x = noise(36 * 44100, 1);
        const std::vector<float> passage = noise(9 * 44100, 2), other = noise(36 * 44100, 3);
        for (size_t start : {0u, 9u, 18u, 27u})
            for (size_t k = 0; k < passage.size(); ++k)
                x[start * 44100 + k] = start == 0 ? passage[k] : passage[k] + c.fresh * other[start * 44100 + k];
        Repeats r = measure_repeats(x, 8.0, 3.0);
        EXPECT_EQ(r.most_returns, c.returns);
    }
    // Plain noise comes back nowhere.
    Repeats r = measure_repeats(noise(36 * 44100, 4), 8.0, 3.0);
    EXPECT_EQ(r.most_returns, 0);
    EXPECT_LT(r.closest, 0.5);
}

struct TrackFacts {
    bool present = false;
    double seconds = 0.0, lufs = 0.0, true_peak_db = 0.0;
    Repeats repeats;
    bool picture = false;
};

class WholeTracks : public ::testing::Test {
protected:
    static std::vector<TrackFacts> facts;
    static void SetUpTestSuite() {
        const std::string out = testpaths::build_dir() + "/test-output";
        mkdir(out.c_str(), 0755);
        facts.assign(TRACK_COUNT, TrackFacts{});
        for (int i = 0; i < TRACK_COUNT; ++i) {
            const std::string stem = track_plan(i).file_stem;
            std::vector<float> x = decode_mp3(testpaths::build_dir() + "/Data/MP3/" + stem + ".mp3");
            if (x.empty()) continue;
            TrackFacts& f = facts[size_t(i)];
            f.present = true;
            f.seconds = double(x.size()) / 44100.0;
            f.lufs = integrated_loudness(x, true);
            f.true_peak_db = gain_to_db(true_peak(x));
            f.repeats = measure_repeats(x, 8.0, 4.0);
            f.picture = write_spectrogram(x, out + "/spectrogram_" + stem + ".ppm");
            std::printf("%-20s %6.1f s  %6.2f LUFS  true peak %5.2f dB  returns %d  closest %.3f\n", stem.c_str(),
                        f.seconds, f.lufs, f.true_peak_db, f.repeats.most_returns, f.repeats.closest);
        }
    }
    void SetUp() override {
        for (const TrackFacts& f : facts)
            if (!f.present) GTEST_SKIP() << "the build has not generated Data/MP3";
    }
};
std::vector<TrackFacts> WholeTracks::facts;

TEST_F(WholeTracks, RunTwoToFourMinutes) {
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(track_plan(i).file_stem);
        EXPECT_GE(facts[size_t(i)].seconds, i == 0 ? 120.0 : 180.0);
        EXPECT_LE(facts[size_t(i)].seconds, i == 0 ? 180.0 : 240.0);
    }
}

TEST_F(WholeTracks, AreEquallyLoudAndPeakBelowMinusOneDecibel) {
    double low = 0.0, high = -100.0;
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(track_plan(i).file_stem);
        low = std::min(low, facts[size_t(i)].lufs);
        high = std::max(high, facts[size_t(i)].lufs);
        EXPECT_LE(facts[size_t(i)].true_peak_db, -1.0);
    }
    EXPECT_LE(high - low, 1.0);   // every track within a loudness unit of every other
}

TEST_F(WholeTracks, NoEightSecondsComeBackMoreThanTwice) {
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(track_plan(i).file_stem);
        EXPECT_LE(facts[size_t(i)].repeats.most_returns, 2);
    }
}

TEST_F(WholeTracks, EachHasASpectrogramToLookAt) {
    for (int i = 0; i < TRACK_COUNT; ++i) EXPECT_TRUE(facts[size_t(i)].picture) << track_plan(i).file_stem;
}

}  // namespace
