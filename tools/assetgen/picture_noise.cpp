// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_noise.cpp: seeded random numbers, gradient, fractal and cellular noise.
#include "assetgen/picture_noise.h"

#include <cmath>

// Supplies repeatable randomness in two forms. PictureRandom is a sequence: each draw advances its
// 64-bit state, so adding or reordering draws changes what follows. The noise functions keep no
// state and hash cell coordinates with a seed, so they can be evaluated in any order; fbm and
// ridged stack gradient_noise, while cellular places its points from the hash directly. The mixing
// relies on unsigned arithmetic wrapping.
uint32_t PictureRandom::next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

// Keeps 24 bits, which a float holds exactly; converting all 32 could round up to 1.0 and break
// the open upper end.
float PictureRandom::uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }

float PictureRandom::range(float low, float high) { return low + (high - low) * uniform(); }

int PictureRandom::below(int n) { return int(next() % uint32_t(n)); }

uint32_t lattice_hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float lattice_unit(int x, int y, uint32_t seed) { return float(lattice_hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

namespace {

float corner(int ix, int iy, float dx, float dy, uint32_t seed) {
    // Eight gradient directions are enough for soft natural shapes and cheap to pick.
    static const float GX[8] = {1.0f, -1.0f, 0.0f, 0.0f, 0.7071f, -0.7071f, 0.7071f, -0.7071f};
    static const float GY[8] = {0.0f, 0.0f, 1.0f, -1.0f, 0.7071f, 0.7071f, -0.7071f, -0.7071f};
    uint32_t h = lattice_hash(ix, iy, seed) & 7u;
    return GX[h] * dx + GY[h] * dy;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float gradient_noise(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float dx = x - fx, dy = y - fy;
    float u = fade(dx), v = fade(dy);
    float n00 = corner(ix, iy, dx, dy, seed), n10 = corner(ix + 1, iy, dx - 1.0f, dy, seed);
    float n01 = corner(ix, iy + 1, dx, dy - 1.0f, seed), n11 = corner(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, seed);
    float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    // Four diagonal gradients meeting mid-cell reach 0.7071, which this factor brings to about 1.
    return (a + (b - a) * v) * 1.41f;
}

float fbm(float x, float y, uint32_t seed, int octaves, float gain) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * gradient_noise(x, y, seed + uint32_t(i) * 1013u);
        norm += amplitude;
        amplitude *= gain;
        // Turn each octave a little so the lattice never lines up.
        float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
        // The turn also doubles the frequency, since (1.6, 1.2) has length 2.
        x = nx + 17.3f;
        y = ny + 9.1f;
    }
    // Dividing by the summed weights keeps the range independent of octaves, which must be at
    // least 1.
    return sum / norm;
}

float ridged(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f, weight = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        float n = 1.0f - std::fabs(gradient_noise(x, y, seed + uint32_t(i) * 7919u));
        n = n * n * weight;
        // Each octave is weighted by the one before, so fine detail gathers on the ridges: noise
        // of 0.5 gives n = 0.25 and quarters the next octave.
        weight = n < 1.0f ? n : 1.0f;
        sum += amplitude * n;
        norm += amplitude;
        amplitude *= 0.5f;
        float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
        x = nx + 5.7f;
        y = ny + 21.4f;
    }
    return sum / norm;
}

Cellular cellular(float x, float y, uint32_t seed, float jitter) {
    Cellular out;
    out.f1 = out.f2 = 1e9f;
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            uint32_t h = lattice_hash(cx + i, cy + j, seed);
            float ox = 0.5f + jitter * (float(h & 0xFFFFu) / 65535.0f - 0.5f);
            float oy = 0.5f + jitter * (float(h >> 16) / 65535.0f - 0.5f);
            float px = float(cx + i) + ox, py = float(cy + j) + oy;
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < out.f1) {
                // The old nearest distance moves to f2 before it is overwritten. Distances 0.9,
                // 0.4, 0.6 in turn end as f1 = 0.4 and f2 = 0.6.
                out.f2 = out.f1;
                out.f1 = d;
                out.px = px;
                out.py = py;
                out.id = h;
            } else if (d < out.f2) {
                out.f2 = d;
            }
        }
    return out;
}
