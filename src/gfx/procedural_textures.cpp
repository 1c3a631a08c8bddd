// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/procedural_textures.cpp: the ten textures made at start-up (seven patterns, xor,
// speckle, cloud) and the cloud's noise.
#include "gfx/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstring>

#include "base/random.h"

// Computes each texture on the CPU in one reused work buffer and uploads it before the next slot
// overwrites the pixels; only the cloud's survive, copied to cloud_pixels. The cloud samples
// cloud_noise, which depends on position alone, while the speckle draws from the shared random
// generator and so moves it on for later users. An OpenGL context must be current beforehand, and
// the last slot's texture is left bound.
uint32_t procedural_textures[PROCEDURAL_TEXTURE_COUNT];
uint8_t cloud_pixels[CLOUD_SIZE * CLOUD_SIZE * 4];

// One table per pattern texture: each factor covers a 32 x 32 block of the texture, rows from
// texture row 0. Factor 2 gives 96..127, 1 gives 48..63, 3 gives 144..191, 4 gives 192..255.
const uint32_t pattern_table[PATTERN_COUNT][8][8] = {
    {{2,2,2,2,2,2,2,2}, {2,3,3,3,3,3,3,2}, {2,3,2,2,2,2,3,2}, {2,3,2,2,2,2,3,2},
     {2,3,2,2,2,2,3,2}, {2,3,2,2,2,2,3,2}, {2,3,3,3,3,3,3,2}, {2,2,2,2,2,2,2,2}},
    {{1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,4,4,1,1,1},
     {1,1,1,4,4,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,0,0,3,3,3},
     {3,3,3,0,0,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
    {{4,4,4,4,4,4,4,4}, {4,4,4,4,4,4,4,4}, {4,4,0,0,0,0,4,4}, {4,4,0,0,0,0,4,4},
     {4,4,0,0,0,0,4,4}, {4,4,0,0,0,0,4,4}, {4,4,4,4,4,4,4,4}, {4,4,4,4,4,4,4,4}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,4,4,3,3,3,3}, {3,3,4,4,3,3,3,3},
     {3,3,3,3,4,4,3,3}, {3,3,3,3,4,4,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
    {{1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,2,2,2,2,1,1}, {1,1,2,1,1,2,1,1},
     {1,1,2,1,1,2,1,1}, {1,1,2,2,2,2,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,4,4,3,3,3},
     {3,3,3,4,4,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
};


namespace {

// A corner's value is the fractional part of a weighted sum, so cells sharing a corner agree on it
// and the noise has no seams. Taking floor rather than truncating wraps negative sums upwards:
// -0.25 gives 0.75.
double lattice(double i, double j, double k) {
    const double v = i * static_cast<double>(NOISE_WEIGHT_X) + j * static_cast<double>(NOISE_WEIGHT_Y) +
                     k * static_cast<double>(NOISE_WEIGHT_Z);
    return v - std::floor(v);
}

double lerp(double a, double b, double f) { return a * (1.0 - f) + b * f; }

// Keeps only the low 8 bits of v, so callers must stay within 255. With three equal channels the
// BGRA order has no effect, and the GL_RGB8 textures drop the zero alpha.
void set_grey(uint8_t* pixel, uint32_t v) {
    pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(v);
    pixel[3] = 0;
}

// Ten grey 256 x 256 textures, slot by slot: seven patterns, xor, speckle (one draw per pixel

}  // namespace

// Plain trilinear interpolation of the lattice values, no smoothing curve; amplitudes 0.5,
// 0.25, 0.125, 0.0625. Every lattice value is below 1, so the sum stays below 0.9375.
float cloud_noise(float x_in, float y_in, float z_in) {
    double x = x_in, y = y_in, z = z_in;
    double sum = 0.0;
    double a = 0.5;
    do {
        // The cloud's upper rows have negative y, where floor still finds the lower corner: y =
        // -0.533 gives Y = -1 and fy = 0.467.
        const double X = std::floor(x), Y = std::floor(y), Z = std::floor(z);
        const double fx = x - X, fy = y - Y, fz = z - Z;
        const double x00 = lerp(lattice(X, Y, Z), lattice(X + 1, Y, Z), fx);
        const double x10 = lerp(lattice(X, Y + 1, Z), lattice(X + 1, Y + 1, Z), fx);
        const double x01 = lerp(lattice(X, Y, Z + 1), lattice(X + 1, Y, Z + 1), fx);
        const double x11 = lerp(lattice(X, Y + 1, Z + 1), lattice(X + 1, Y + 1, Z + 1), fx);
        sum += a * lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
        // Halving is exact in binary, so after four rounds a is exactly 0.03125 and the loop ends.
        a *= 0.5;
        x *= 2.0;
        y *= 2.0;
        z *= 2.0;
    } while (a > 0.03125);
    float result = static_cast<float>(sum);
    // Rounding to float must not lift a sum just below the bound onto it.
    if (result >= 0.9375f) result = std::nextafter(0.9375f, 0.0f);
    return result;
}


// in row order) and the cloud.
void make_procedural_textures() {
    uint8_t* work = new uint8_t[CLOUD_SIZE * CLOUD_SIZE * 4];
    GLuint names[PROCEDURAL_TEXTURE_COUNT] = {};
    glGenTextures(PROCEDURAL_TEXTURE_COUNT, names);
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) {
        procedural_textures[slot] = names[slot];
        glBindTexture(GL_TEXTURE_2D, names[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        for (uint32_t r = 0; r < CLOUD_SIZE; ++r) {
            for (uint32_t c = 0; c < CLOUD_SIZE; ++c) {
                uint8_t* pixel = work + (r * CLOUD_SIZE + c) * 4;
                // For 256 x 256 texels the shifted xor is 0..63, so b is 192..255: r = 5, c = 64
                // gives 69 >> 2 = 17 and b = 209.
                const uint32_t b = ((r ^ c) >> 2) + 192;
                uint32_t v;
                if (slot < PATTERN_COUNT) {
                    // Multiplying before dividing keeps the fine steps: 195 * 3 / 4 is 146,
                    // whereas 195 / 4 * 3 would be 144.
                    v = b * pattern_table[slot][r / 32][c / 32] / 4;
                    if (v > 255) v = 255;
                } else if (slot == TEXTURE_SLOT_XOR) {
                    v = b;
                } else if (slot == TEXTURE_SLOT_SPECKLE) {
                    // The order of these loops decides which texel gets which draw; an extra draw
                    // would also shift every later one.
                    v = next_random() < 16383 ? 255 : 208;
                } else {
                    const float n = cloud_noise(static_cast<float>(c + 144) * 0.00125f,
                                                (static_cast<float>(r) - 106.666664f) * 0.005f, 0.0f);
                    // The noise stays below 0.9375, so v is at most 119 and fits a byte.
                    v = static_cast<uint32_t>(128.0f * n);
                }
                set_grey(pixel, v);
            }
        }
        // Relies on the slot order: patterns and xor come before speckle and cloud.
        if (slot <= TEXTURE_SLOT_XOR) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, CLOUD_SIZE, CLOUD_SIZE, GL_BGRA,
                              GL_UNSIGNED_BYTE, work);
        } else {
            const GLint filter = slot == TEXTURE_SLOT_SPECKLE ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            // Only level 0 is uploaded, so the minification filter must not be a mipmap one, or
            // the texture would be incomplete.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, CLOUD_SIZE, CLOUD_SIZE, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, work);
        }
        if (slot == TEXTURE_SLOT_CLOUD) std::memcpy(cloud_pixels, work, sizeof cloud_pixels);
    }
    delete[] work;
}
