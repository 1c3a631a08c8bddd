// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_canvas.h: the picture toolkit's drawing surface: a float RGB canvas with
// soft shapes (signed distances), glows, blurs and the conversion to 8-bit pixels.
// Coordinates are pixels, x to the right, y downwards, row 0 the picture's top row.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator-(Colour a, Colour b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Colour operator*(Colour a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Colour operator*(float s, Colour a) { return a * s; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour& operator+=(Colour& a, Colour b) { a = a + b; return a; }
inline Colour mix(Colour a, Colour b, float t) { return a + (b - a) * t; }
inline float luminance(Colour c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// 0xRRGGBB to a colour with channels 0..1.
Colour hex_colour(uint32_t rgb);
// Hue in turns (0..1, wraps), saturation and value 0..1.
Colour hsv_colour(float hue, float saturation, float value);
// A palette running through the given stops at equal spacing; t is clamped to 0..1.
Colour palette(const Colour* stops, int count, float t);

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Vec2 rotated(Vec2 a, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float smoothstep(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Signed distances (negative inside), all in pixels.
inline float sd_circle(Vec2 p, Vec2 centre, float radius) { return length(p - centre) - radius; }
// Box of half extents (hx, hy) around centre with corners rounded by radius.
float sd_box(Vec2 p, Vec2 centre, float hx, float hy, float radius);
// Capsule: the segment a-b thickened by radius.
float sd_capsule(Vec2 p, Vec2 a, Vec2 b, float radius);
// Ellipse with half axes (rx, ry), a close approximation good for shading and coverage.
float sd_ellipse(Vec2 p, Vec2 centre, float rx, float ry);
// Triangle a, b, c (either winding).
float sd_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c);

enum class Blend { Over, Add, Multiply };

struct Canvas {
    int width = 0, height = 0;
    std::vector<Colour> pixels;   // row-major, row 0 at the top

    Canvas() = default;
    Canvas(int w, int h, Colour fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Colour& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Colour& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

void blend_pixel(Canvas& canvas, int x, int y, Colour colour, float alpha, Blend mode);

// Paints a shape given by its signed distance, antialiased over one pixel. The colour function
// sees the pixel centre and the distance, so shapes can carry their own shading. Only the box
// [x0, x1] x [y0, y1] is visited.
template <class Distance, class Shade>
void paint_shape(Canvas& canvas, float x0, float y0, float x1, float y1, Distance distance, Shade shade,
                 Blend mode = Blend::Over, float opacity = 1.0f) {
    int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    int ix1 = std::min(canvas.width - 1, int(std::ceil(x1)) + 1);
    int iy1 = std::min(canvas.height - 1, int(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            float d = distance(p);
            float coverage = clamp01(0.5f - d);
            if (coverage <= 0.0f) continue;
            blend_pixel(canvas, x, y, shade(p, d), coverage * opacity, mode);
        }
}

// Additive Gaussian blob: colour * exp(-(d / radius)^2), cut off at three radii.
void add_glow(Canvas& canvas, Vec2 centre, float radius, Colour colour);
// Additive antialiased line of the given width with a Gaussian halo of halo pixels.
void add_line(Canvas& canvas, Vec2 a, Vec2 b, float width, Colour colour, float halo = 0.0f,
              Colour halo_colour = {});
// A four-pointed sparkle: a bright core with two thin rays.
void add_sparkle(Canvas& canvas, Vec2 centre, float size, Colour colour);

// Three passes of a separable box blur of the given radius; outside the canvas counts as black.
void blur(Canvas& canvas, int radius);
// dst += src * scale (same size).
void add_canvas(Canvas& dst, const Canvas& src, float scale);
// Adds a blurred copy of everything above threshold: the glow that makes neon look lit.
void bloom(Canvas& canvas, float threshold, int radius, float strength);
void mirror_horizontal(Canvas& canvas);
// Box-filtered reduction by an integer factor (for supersampled drawing).
Canvas downsample(const Canvas& canvas, int factor);

// How light turns into 8-bit values. Glow: values above 1 spill into the other channels and roll
// off softly, so over-bright neon turns white at its core instead of clipping to flat colour.
// Paper: plain clipping, so that white paper stays exactly white.
enum class Tone { Glow, Paper };

// 8-bit RGB, rows from the top.
void canvas_to_rgb(const Canvas& canvas, std::vector<uint8_t>& rgb, Tone tone = Tone::Glow);
