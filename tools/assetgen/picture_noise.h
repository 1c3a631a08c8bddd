// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_noise.h: the pictures' own random numbers and noise. Everything is seeded
// explicitly, so each picture comes out the same on every run whatever was drawn before it.
#pragma once
#include <cstdint>

// A small 64-bit generator (splitmix64): fast, well mixed, one instance per picture.
class PictureRandom {
public:
    explicit PictureRandom(uint64_t seed) : state_(seed) {}
    uint32_t next();
    float uniform();                         // [0, 1)
    float range(float low, float high);      // [low, high)
    int below(int n);                        // 0 .. n-1, n > 0

private:
    uint64_t state_;
};

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t lattice_hash(int x, int y, uint32_t seed);
// The same hash as a float in [0, 1).
float lattice_unit(int x, int y, uint32_t seed);

// Gradient noise in about [-1, 1], smooth, period-free.
float gradient_noise(float x, float y, uint32_t seed);
// Fractal sum of gradient noise; about [-1, 1].
float fbm(float x, float y, uint32_t seed, int octaves, float gain = 0.5f);
// Ridged fractal noise in [0, 1]: sharp bright creases, good for veins, lightning and crystal.
float ridged(float x, float y, uint32_t seed, int octaves);

// Cellular noise: distances to the nearest and second nearest feature point (one per unit cell,
// jittered), the nearest point itself and a hash of its cell.
struct Cellular {
    float f1 = 0.0f, f2 = 0.0f;
    float px = 0.0f, py = 0.0f;
    uint32_t id = 0;
};
Cellular cellular(float x, float y, uint32_t seed, float jitter = 0.9f);
