// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_level_kit.h: what the level background painters share: their style
// record, a per-pixel shader loop in relative coordinates, stars, vignette and the darkness cap.
#pragma once
#include <cstdint>

#include "assetgen/picture_canvas.h"
#include "assetgen/picture_noise.h"

// One background: which painter, its colours (dark, middle, bright) and its own numbers.
struct LevelStyle {
    uint32_t seed = 1;
    Colour dark, mid, bright;
    int variant = 0;
};

using LevelPainter = void (*)(Canvas&, const LevelStyle&);

// Relative coordinates: the picture's height runs from -0.5 (top) to 0.5 (bottom), x likewise
// scaled by the height around the centre, so shapes keep their proportions at any size.
struct Frame {
    float scale = 1.0f;      // pixels per relative unit (the height)
    float half_width = 0.5f; // relative half width (aspect / 2)
    float px = 1.0f;         // one pixel in relative units
    float k = 1.0f;          // size factor against the 480-pixel reference picture
};
Frame frame_of(const Canvas& canvas);
inline Vec2 to_pixels(const Canvas& canvas, const Frame& f, Vec2 q) {
    return {q.x * f.scale + float(canvas.width) * 0.5f, q.y * f.scale + float(canvas.height) * 0.5f};
}

// Sets every pixel to shader(q), q in relative coordinates.
template <class Shader>
void shade_pixels(Canvas& canvas, Shader shader) {
    Frame f = frame_of(canvas);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            Vec2 q{(float(x) + 0.5f - float(canvas.width) * 0.5f) * f.px, (float(y) + 0.5f - float(canvas.height) * 0.5f) * f.px};
            canvas.at(x, y) = shader(q);
        }
}

// A star field: density stars per reference picture, the brightest few with sparkles; where
// mask (relative coordinates) returns false no star is drawn.
template <class Mask>
void add_stars(Canvas& canvas, uint32_t seed, int density, float brightness, Mask mask) {
    Frame f = frame_of(canvas);
    PictureRandom random(seed * 7907ull + 11ull);
    int count = int(float(density) * float(canvas.width) * float(canvas.height) / (640.0f * 480.0f));
    for (int i = 0; i < count; ++i) {
        Vec2 p{random.range(0.0f, float(canvas.width)), random.range(0.0f, float(canvas.height))};
        float m = random.uniform();
        float power = m * m * m * m;
        Colour tint = mix(hex_colour(0xAFC8FF), hex_colour(0xFFE6C8), random.uniform());
        Vec2 q{(p.x - float(canvas.width) * 0.5f) * f.px, (p.y - float(canvas.height) * 0.5f) * f.px};
        if (!mask(q)) continue;
        add_glow(canvas, p, (0.55f + 0.9f * power) * f.k, tint * (brightness * (0.25f + 1.6f * power)));
        if (power > 0.55f) add_sparkle(canvas, p, 7.0f * f.k * power, tint * (brightness * 0.5f));
    }
}
inline void add_stars(Canvas& canvas, uint32_t seed, int density, float brightness) {
    add_stars(canvas, seed, density, brightness, [](Vec2) { return true; });
}

// Darkens towards the edges: strength 0..1 at the corners.
void vignette(Canvas& canvas, float strength);
// Scales the picture down if its mean brightness is above the cap, so the board stays readable.
void cap_brightness(Canvas& canvas, float mean_cap);
float mean_luminance(const Canvas& canvas);
