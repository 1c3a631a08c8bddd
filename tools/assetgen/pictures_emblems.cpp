// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_emblems.cpp: the title, the logo and the partner picture. All three are
// drawn additively at a quarter of their brightness, so they are bright neon on pure black.
#include "assetgen/picture_letters.h"
#include "assetgen/picture_noise.h"
#include "assetgen/picture_set.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr int SUPERSAMPLE = 2;

// Keeps a margin of pure black so nothing glows off the picture's edge: the textures repeat.
void fade_edges(Canvas& canvas, float margin) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Measured from the pixel's centre to the nearer side, in units of margin, which must
            // be above 0. In a title 256 high the margin is 10.24 pixels, so the outermost pixel
            // gets about 0.05, and smoothstep turns that into less than 0.01 of its light.
            float ex = std::min(float(x) + 0.5f, float(canvas.width) - float(x) - 0.5f) / margin;
            float ey = std::min(float(y) + 0.5f, float(canvas.height) - float(y) - 0.5f) / margin;
            canvas.at(x, y) = canvas.at(x, y) * smoothstep(0.0f, 1.0f, std::min(ex, ey));
        }
}

// One line of glass bricks. colour_at gives the brick colour at a pixel.
template <class ColourAt>
void glass_text(Canvas& canvas, const std::string& text, Vec2 top_left, float cell, ColourAt colour_at) {
    // A brick is 0.94 of its cell wide, which leaves a dark joint of 0.06 between neighbours.
    const float half = cell * 0.47f, corner = cell * 0.12f;
    const float line_height = cell * float(GLYPH_ROWS);
    for_each_block(text, [&](int column, int row, int) {
        Vec2 c{top_left.x + (float(column) + 0.5f) * cell, top_left.y + (float(row) + 0.5f) * cell};
        paint_shape(canvas, c.x - half, c.y - half, c.x + half, c.y + half,
                    [&](Vec2 p) { return sd_box(p, c, half, half, corner); },
                    [&](Vec2 p, float d) {
                        Colour base = colour_at(p);
                        Vec2 l = (p - c) * (1.0f / half);   // -1..1 inside the brick
                        float depth = -d / half;            // 0 at the edge, 1 at the centre
                        float rim = std::exp(d / (cell * 0.06f));
                        // Bevel: the upper left edges catch the light, the lower right ones fall dark.
                        float bevel = (1.0f - smoothstep(0.0f, 0.3f, depth)) * clamp01(0.5f - 0.6f * (l.x + l.y));
                        // The body light falls from 0.65 at the brick's top edge to 0.35 at its
                        // bottom.
                        float body = 0.35f + 0.3f * (1.0f - (l.y + 1.0f) * 0.5f);
                        // A sheen across the upper part of every letter line.
                        float rel = (p.y - top_left.y) / line_height;
                        // The sheen is placed by the height within the whole text line, not within
                        // the brick, so it runs as one continuous band at a fifth of the way down
                        // across all the letters.
                        float sheen = std::exp(-std::pow((rel - 0.2f) / 0.07f, 2.0f)) * 0.9f;
                        float spot = std::exp(-(std::pow(l.x + 0.45f, 2.0f) + std::pow(l.y + 0.5f, 2.0f)) / 0.05f);
                        return base * (body + 1.2f * rim + 0.8f * bevel) + Colour{1, 1, 1} * (0.55f * sheen + 0.7f * spot);
                    });
    });
}

}  // namespace

void paint_title(Canvas& canvas) {
    Canvas big(canvas.width * SUPERSAMPLE, canvas.height * SUPERSAMPLE);
    const float w = float(big.width), h = float(big.height);
    const std::string top = "KOLVANE", bottom = "3000";
    // The name fills the width; the number sits under it, a little larger.
    float cell = w * 0.86f / float(block_text_columns(top));
    float cell2 = cell * 1.08f;
    // The height of the whole block: seven rows, a gap of 1.6 cells and seven rows of the larger
    // cell. The 8.6 used for the second line below is the first seven plus that gap, so these
    // numbers have to change together.
    float total = cell * 7.0f + cell * 1.6f + cell2 * 7.0f;
    Vec2 top_left{(w - cell * float(block_text_columns(top))) * 0.5f, (h - total) * 0.5f};
    Vec2 bottom_left{(w - cell2 * float(block_text_columns(bottom))) * 0.5f, top_left.y + cell * 8.6f};
    const Colour cyan = hex_colour(0x30E8FF), blue = hex_colour(0x3C6CFF), violet = hex_colour(0xB04CFF);
    const Colour magenta = hex_colour(0xFF3CB4), amber = hex_colour(0xFFB040);

    // The letters get a canvas of their own so that blurred copies can be made from them alone.
    // Wide glow, tight glow and sharp letters are then added together on big.
    Canvas letters(big.width, big.height);
    glass_text(letters, top, top_left, cell, [&](Vec2 p) {
        Colour stops[3] = {cyan, blue, violet};
        // The colour runs from cyan to violet across the full width; the small share of y slants
        // the bands, by 0.15 of the range from the top of the letters to the bottom.
        return palette(stops, 3, p.x / w + 0.15f * (p.y - top_left.y) / (cell * 7.0f)) * 1.25f;
    });
    glass_text(letters, bottom, bottom_left, cell2, [&](Vec2 p) {
        Colour stops[2] = {magenta, amber};
        return palette(stops, 2, (p.x - bottom_left.x) / (cell2 * float(block_text_columns(bottom)))) * 1.25f;
    });
    // Halo: a tight glow and a wide one, so the letters sit in their own light.
    Canvas halo = letters;
    blur(halo, int(cell * 0.35f));
    Canvas wide = letters;
    blur(wide, int(cell * 1.2f));
    add_canvas(big, wide, 0.55f);
    add_canvas(big, halo, 0.6f);
    add_canvas(big, letters, 1.0f);
    // A thin lattice line between the words with a spark at each end.
    float line_y = top_left.y + cell * 7.8f;
    // The line starts six cells left of the number and ends at the mirrored place, which works
    // because the number is centred. Its height of 7.8 cells is the middle of the gap between 7
    // and 8.6.
    float x0 = bottom_left.x - cell * 6.0f, x1 = w - x0;
    add_line(big, {x0, line_y}, {x1, line_y}, cell * 0.08f, hex_colour(0x60C0FF) * 0.9f, cell * 0.25f, hex_colour(0x8040FF) * 0.3f);
    add_sparkle(big, {x0, line_y}, cell * 1.6f, hex_colour(0x90E0FF));
    add_sparkle(big, {x1, line_y}, cell * 1.6f, hex_colour(0xFF90E0));
    canvas = downsample(big, SUPERSAMPLE);
    // Fading follows the reduction because the margin is counted in pixels of the finished
    // picture.
    fade_edges(canvas, float(canvas.height) * 0.04f);
}

void paint_logo(Canvas& canvas) {
    Canvas big(canvas.width * SUPERSAMPLE, canvas.height * SUPERSAMPLE);
    const float w = float(big.width), h = float(big.height);
    const Vec2 c{w * 0.5f, h * 0.5f};
    const float r = h * 0.27f;
    const Colour cyan = hex_colour(0x40E0FF), magenta = hex_colour(0xFF40C8), white = hex_colour(0xFFFFFF);
    // The orbit behind the orb, then the orb, then the orbit in front.
    const float tilt = -0.28f, orbit_rx = r * 2.3f, orbit_ry = r * 0.55f;
    // Draws one half of a tilted ellipse as dots half a degree apart. With y downwards a positive
    // sine is the lower half before the tilt, taken as the near one. The orb painted between the
    // two calls is added, not laid over, so the far half still shines through it.
    auto orbit = [&](bool front) {
        for (int i = 0; i < 720; ++i) {
            float a = float(i) / 720.0f * 2.0f * PI;
            Vec2 o = rotated({std::cos(a) * orbit_rx, std::sin(a) * orbit_ry}, tilt);
            bool is_front = std::sin(a) > 0.0f;
            if (is_front != front) continue;
            // The dots fade from full strength at the nearest point to 0.35 at the farthest.
            float fade = 0.35f + 0.65f * (0.5f + 0.5f * std::sin(a));
            Colour col = mix(magenta, cyan, 0.5f + 0.5f * std::cos(a));
            add_glow(big, c + o, h * 0.012f, col * (0.22f * fade));
        }
    };
    orbit(false);
    paint_shape(big, c.x - r, c.y - r, c.x + r, c.y + r, [&](Vec2 p) { return sd_circle(p, c, r); },
                [&](Vec2 p, float) {
                    Vec2 n = (p - c) * (1.0f / r);
                    float z = std::sqrt(clamp01(1.0f - dot(n, n)));
                    // z is 1 in the middle of the orb and 0 at its edge, so the cyan rim light
                    // grows from nothing to full; at z = 0.5 it is still just 0.18.
                    float fresnel = std::pow(1.0f - z, 2.5f);
                    // A slow swirl of light inside the glass.
                    float swirl = fbm(n.x * 2.2f + n.y * 1.3f, n.y * 2.2f - n.x * 0.8f, 77u, 4);
                    Colour inside = mix(hex_colour(0x1030A0), magenta, clamp01(swirl + 0.5f)) * (0.35f + 0.4f * z);
                    Vec2 spot = n - Vec2{-0.35f, -0.42f};
                    float highlight = std::exp(-dot(spot, spot) / 0.02f);
                    return inside + cyan * (fresnel * 1.6f) + white * (highlight * 1.2f);
                },
                Blend::Add);
    orbit(true);
    // The horizontal flare through the orb, widest at the centre.
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            float dx = (float(x) - c.x) / (w * 0.5f), dy = (float(y) - c.y) / h;
            // The flare is thin and long: it falls to about a third at 2 percent of the height
            // above or below the middle, but still has a ninth of its strength at the left and
            // right sides.
            float flare = std::exp(-dy * dy / 0.0004f) * std::exp(-std::fabs(dx) * 2.2f);
            big.at(x, y) += mix(cyan, white, std::exp(-std::fabs(dx) * 6.0f)) * (flare * 0.9f);
        }
    add_sparkle(big, c + Vec2{-r * 0.45f, -r * 0.5f}, r * 0.6f, white * 0.8f);
    PictureRandom random(5150);
    for (int i = 0; i < 26; ++i) {
        // The sparks lie 1.3 to 3.2 radii out, beyond the orb sideways, and the 0.45 in the next
        // line flattens their cloud to match the lying orbit.
        float a = random.range(0.0f, 2.0f * PI), d = random.range(1.3f, 3.2f) * r;
        Vec2 p = c + Vec2{std::cos(a) * d, std::sin(a) * d * 0.45f};
        add_glow(big, p, h * random.range(0.004f, 0.01f), mix(cyan, magenta, random.uniform()) * random.range(0.5f, 1.2f));
    }
    // The added 1 keeps the radius from becoming 0 in a very small picture; at a working height of
    // 256 it is 7 + 1 = 8.
    bloom(big, 0.6f, int(h * 0.03f) + 1, 0.6f);
    canvas = downsample(big, SUPERSAMPLE);
    fade_edges(canvas, float(canvas.height) * 0.06f);
}

void paint_partner(Canvas& canvas) {
    Canvas big(canvas.width * SUPERSAMPLE, canvas.height * SUPERSAMPLE);
    const float w = float(big.width), h = float(big.height);
    const Vec2 c{w * 0.5f, h * 0.5f};
    // The unit for the whole emblem, chosen so that it fits both ways. For 230 x 256 the working
    // canvas is 460 x 512, and the smaller of 460 and 460.8 is 460.
    const float s = std::min(w, h * 0.9f);
    const Colour violet = hex_colour(0x8A50FF), cyan = hex_colour(0x40F0FF), rose = hex_colour(0xFF60A0);
    // A ring of light behind the crystal.
    paint_shape(big, 0, 0, w, h, [&](Vec2 p) { return std::fabs(sd_circle(p, c, s * 0.4f)) - s * 0.006f; },
                [&](Vec2 p, float) {
                    // Doubling the angle takes the colour from violet to cyan and back twice
                    // around the ring.
                    float a = std::atan2(p.y - c.y, p.x - c.x);
                    return mix(violet, cyan, 0.5f + 0.5f * std::sin(a * 2.0f)) * 0.9f;
                },
                Blend::Add);
    // Rays.
    for (int i = 0; i < 16; ++i) {
        float a = float(i) / 16.0f * 2.0f * PI + 0.1f;
        // The rays begin outside the ring, whose outer edge is at 0.406 s, and alternate between a
        // long and a short one.
        float inner = s * 0.43f, outer = s * (i % 2 ? 0.47f : 0.5f);
        add_line(big, c + Vec2{std::cos(a) * inner, std::sin(a) * inner}, c + Vec2{std::cos(a) * outer, std::sin(a) * outer},
                 s * 0.006f, cyan * 0.6f, s * 0.01f, violet * 0.3f);
    }
    // The crystal: an octahedron seen slightly from the side, facets of coloured glass.
    const Vec2 top = c + Vec2{0.0f, -s * 0.36f}, bottom = c + Vec2{0.0f, s * 0.36f};
    const Vec2 left = c + Vec2{-s * 0.22f, -s * 0.02f}, right = c + Vec2{s * 0.22f, -s * 0.02f};
    // The near corner is moved off the centre, which makes the four facets unequal and turns the
    // flat outline into a solid seen from the side.
    const Vec2 front = c + Vec2{s * 0.05f, s * 0.03f};
    struct Facet { Vec2 a, b, c; float light; Colour tint; };
    // The facets meet at front and fill the outline without overlapping. That matters because they
    // are added: a doubled area would show as a brighter patch. The light falls from 1.0 at the
    // upper left to 0.3 at the lower right.
    const Facet facets[4] = {
        {top, left, front, 1.0f, cyan}, {top, front, right, 0.65f, violet},
        {bottom, front, left, 0.45f, violet}, {bottom, right, front, 0.3f, rose},
    };
    for (const Facet& f : facets) {
        float x0 = std::min(std::min(f.a.x, f.b.x), f.c.x), x1 = std::max(std::max(f.a.x, f.b.x), f.c.x);
        float y0 = std::min(std::min(f.a.y, f.b.y), f.c.y), y1 = std::max(std::max(f.a.y, f.b.y), f.c.y);
        paint_shape(big, x0, y0, x1, y1, [&](Vec2 p) { return sd_triangle(p, f.a, f.b, f.c); },
                    [&](Vec2 p, float d) {
                        float grad = clamp01((p.y - y0) / (y1 - y0));
                        // The noise is placed relative to the centre of the picture, not of the
                        // facet, so the pattern runs on across the edges; dividing by s keeps its
                        // grain the same at any size.
                        float inner = fbm((p.x - c.x) / s * 5.0f, (p.y - c.y) / s * 5.0f, 31u, 3);
                        return f.tint * (f.light * (0.55f + 0.35f * (1.0f - grad) + 0.2f * inner)) + f.tint * (std::exp(d / (s * 0.01f)) * 0.6f);
                    },
                    Blend::Add);
    }
    const Vec2 edges[][2] = {{top, left}, {top, right}, {bottom, left}, {bottom, right}, {top, front}, {bottom, front}, {left, front}, {right, front}};
    // The edges are added after the facets: four form the outline and four run to the near corner.
    for (const auto& e : edges) add_line(big, e[0], e[1], s * 0.006f, hex_colour(0xE0FFFF) * 0.9f, s * 0.012f, cyan * 0.35f);
    add_sparkle(big, top, s * 0.12f, hex_colour(0xFFFFFF));
    add_sparkle(big, front + Vec2{-s * 0.06f, -s * 0.08f}, s * 0.06f, hex_colour(0xFFFFFF) * 0.8f);
    // The sparkles are already in place, so they take part in the glow too.
    bloom(big, 0.55f, int(s * 0.025f) + 1, 0.6f);
    canvas = downsample(big, SUPERSAMPLE);
    // The margin is taken from the width here, the shorter side of this picture: 230 gives 11.5
    // pixels.
    fade_edges(canvas, float(canvas.width) * 0.05f);
}
