// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_levels_flow.cpp: level backgrounds of flowing light and open land:
// ribbons of light, a kaleidoscope, a wireframe mountain range, moonlit dunes.
#include "assetgen/picture_levels.h"

namespace {

// Paints four level backgrounds of light and landscape from a LevelStyle. Each painter takes its
// units from frame_of, computes a base colour per pixel with shade_pixels, lays any lines, glows
// and stars over it, and finishes with bloom and then vignette. Positions named q are in picture
// heights from the centre; to_pixels converts them where a drawing helper needs pixels. Noise and
// random draws take their seeds from the style, so adding or reordering a draw changes what
// follows it.
constexpr float PI = 3.14159265f;

}  // namespace

// Draws three bundles of 26 threads. The threads of a bundle share one wave and differ only in
// their offset u across the ribbon, which makes them read as a single sheet.
void paint_ribbons(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        float t = clamp01(q.y + 0.5f);
        return mix(s.dark * 0.12f, s.dark * 0.35f, t) * (0.7f + 0.3f * (0.5f + 0.5f * fbm(q.x * 2.0f, q.y * 2.0f, s.seed, 3)));
    });
    add_stars(canvas, s.seed, 200, 0.4f);
    PictureRandom random(s.seed + 1);
    const int bundles = 3, threads = 26;
    const float w = float(canvas.width);
    for (int b = 0; b < bundles; ++b) {
        float base = -0.22f + 0.22f * float(b) + random.range(-0.05f, 0.05f);
        float amp = random.range(0.08f, 0.18f), freq = random.range(2.0f, 3.5f), phase = random.range(0.0f, 6.0f);
        float twist = random.range(0.6f, 1.4f);
        Colour tint = b == 1 ? s.bright : s.mid;
        for (int i = 0; i < threads; ++i) {
            float u = float(i) / float(threads - 1);   // across the ribbon
            // 0 in the middle of the ribbon and 1 at both sides; the cube keeps it low until close
            // to the side. At u = 0.25 it is 0.125, so the thread gets brightness 0.18, against
            // 0.57 at the border.
            float edge = std::pow(std::fabs(u - 0.5f) * 2.0f, 3.0f);
            Colour colour = mix(tint, s.bright, edge * 0.6f) * (0.12f + 0.45f * edge);
            Vec2 previous{};
            constexpr int STEPS = 80;
            for (int k = 0; k <= STEPS; ++k) {
                // Runs from -0.1 to 1.1, so the threads start and end outside the picture.
                float x = -0.1f + 1.2f * float(k) / float(STEPS);   // across the picture, 0..1
                float qx = (x - 0.5f) * w * f.px;
                // The ribbon's width breathes along its length, so it seems to turn in space.
                float width = 0.06f * std::sin(qx * twist * 3.0f + phase + float(b));
                // When width passes through zero all threads meet, and beyond that they have
                // changed sides, which reads as a twist.
                float y = base + amp * std::sin(qx * freq + phase) + 0.04f * std::sin(qx * freq * 2.3f + phase * 1.7f) + width * (u - 0.5f) * 2.0f;
                Vec2 p = to_pixels(canvas, f, {qx, y});
                if (k > 0) add_line(canvas, previous, p, 0.8f * f.k, colour, 1.5f * f.k, colour * 0.25f);
                previous = p;
            }
        }
    }
    // The third argument follows the picture height, 7 at 480 lines and 13 at 960, and the + 1
    // keeps it above zero on small canvases. The vignette comes afterwards so that it darkens the
    // spread light too.
    bloom(canvas, 0.25f, int(6 * f.k) + 1, 0.6f);
    vignette(canvas, 0.4f);
}

void paint_kaleidoscope(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    // The count must be even: the fold repeats every two wedges, and only a whole number of such
    // pairs closes the circle without a seam.
    const int segments = s.variant == 0 ? 8 : 12;
    const float wedge = 2.0f * PI / float(segments);
    shade_pixels(canvas, [&](Vec2 q) {
        float r = length(q);
        // Shifted to 0..2 PI, because fmod of a negative angle would be negative and miss the
        // fold.
        float a = std::atan2(q.y, q.x) + PI;
        // Fold the angle into one mirrored wedge: every wedge shows the same glass.
        float k = std::fmod(a, 2.0f * wedge);
        // With 8 segments a wedge is 45 degrees: 60 degrees becomes 90 - 60 = 30, the same place
        // that 120 degrees reaches through fmod.
        if (k > wedge) k = 2.0f * wedge - k;
        Vec2 p{std::cos(k) * r, std::sin(k) * r};
        Vec2 g = p * 7.0f;
        g.x += 0.5f * fbm(p.x * 3.0f, p.y * 3.0f, s.seed, 3);
        Cellular cell = cellular(g.x, g.y, s.seed + 1);
        // f2 - f1 is zero where two cell points are equally near, so lead is 1 on a border and
        // fades into the pane.
        float lead = std::exp(-(cell.f2 - cell.f1) / 0.05f);   // the lead between the panes
        float tone = float(cell.id & 0xFFu) / 255.0f;
        float glow = std::exp(-r / 0.35f);
        Colour stops[3] = {s.dark * 2.0f, s.mid, s.bright};
        Colour pane = palette(stops, 3, tone) * ((0.25f + 0.9f * glow) * (0.5f + 0.5f * (1.0f - cell.f1)));
        // The difference of two falloffs is 0 on the border itself and peaks at about 0.31 where
        // f2 - f1 is near 0.075, leaving a bright line just inside the dark lead.
        float rim = std::exp(-(cell.f2 - cell.f1) / 0.12f) - lead;   // panes light up along their lead
        Colour c = pane * (1.0f - 0.85f * lead) + s.bright * (clamp01(rim) * 0.25f * (0.3f + glow));
        c += s.bright * (0.6f * std::exp(-r / 0.03f));
        return c;
    });
    bloom(canvas, 0.3f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.55f);
}

void paint_wire_mountains(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float horizon = -0.05f;
    shade_pixels(canvas, [&](Vec2 q) {
        float t = clamp01((q.y + 0.5f) / (horizon + 0.5f));
        return mix(s.dark * 0.08f, mix(s.dark, s.mid, 0.3f) * 0.5f, t * t * t);
    });
    // A low moon behind the range.
    Vec2 moon = to_pixels(canvas, f, {0.35f, horizon - 0.12f});
    add_glow(canvas, moon, 0.12f * f.scale, s.mid * 0.15f);
    // The box reaches 0.08 for a disc of radius 0.07, which leaves room for a soft edge.
    paint_shape(canvas, moon.x - 0.08f * f.scale, moon.y - 0.08f * f.scale, moon.x + 0.08f * f.scale, moon.y + 0.08f * f.scale,
                [&](Vec2 p) { return sd_circle(p, moon, 0.07f * f.scale); },
                [&](Vec2 p, float) { return mix(s.bright, s.mid, clamp01((p.y - moon.y) / (0.14f * f.scale) + 0.5f)) * 0.7f; }, Blend::Add);
    add_stars(canvas, s.seed, 250, 0.5f, [&](Vec2 q) { return q.y < horizon - 0.15f; });
    // Ridge lines from far to near; each hides what lies behind it by filling below itself.
    const int rows = 46;
    std::vector<float> line(size_t(canvas.width));
    for (int r = rows - 1; r >= 0; --r) {
        // Distances grow by a constant factor of about 1.07 per row, from 0.9 at r = 0 to 18 at r
        // = 45, so rows crowd together towards the horizon.
        float depth = 0.9f * std::pow(20.0f, float(r) / float(rows - 1));   // distance of this row
        float near = 1.0f - float(r) / float(rows);
        for (int x = 0; x < canvas.width; ++x) {
            float qx = (float(x) + 0.5f - float(canvas.width) * 0.5f) * f.px;
            float wx = qx * depth;                         // ground position across
            float height = ridged(wx * 0.9f + 10.0f, depth * 0.35f, s.seed + 2, 5);
            // Squaring flattens the low ground and keeps the peaks. The smoothstep factor is about
            // 0.38 at wx = 0 and reaches 1 from 0.875 outwards, which opens a valley in the
            // middle.
            height = height * height * 0.9f * smoothstep(0.0f, 0.6f, std::fabs(wx) * 0.4f + 0.25f);
            // Flat ground lands at -0.05 + 0.3 / 0.9 = 0.28 in the nearest row and at -0.03 in the
            // farthest; ground higher than 0.3 rises above the horizon.
            float qy = horizon + (0.3f - height) / depth;   // eye 0.3 above the ground
            line[size_t(x)] = to_pixels(canvas, f, {qx, qy}).y;
        }
        Colour colour = mix(s.mid, s.bright, near * near) * (0.15f + 0.75f * near);
        Colour fill = s.dark * (0.06f + 0.05f * near);
        for (int x = 0; x < canvas.width; ++x) {
            // A ridge above the picture fills its whole column; one below the bottom edge fills
            // nothing.
            int top = std::max(0, int(std::ceil(line[size_t(x)])));
            for (int y = top; y < canvas.height; ++y) canvas.at(x, y) = fill;
        }
        // Runs after the fill of the same row, which would otherwise cut the lower half of the
        // line. Each segment spans three pixels in steps of two, so neighbours overlap by one.
        for (int x = 1; x < canvas.width; x += 2) {
            int x2 = std::min(canvas.width - 1, x + 2);
            add_line(canvas, {float(x - 1) + 0.5f, line[size_t(x - 1)]}, {float(x2) + 0.5f, line[size_t(x2)]}, (0.6f + 0.8f * near) * f.k,
                     colour * 0.5f, 1.5f * f.k, colour * 0.1f);
        }
    }
    bloom(canvas, 0.3f, int(5 * f.k) + 1, 0.6f);
    vignette(canvas, 0.35f);
}

void paint_dunes(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const Vec2 moon{-0.42f, -0.28f};
    // Height of a dune's crest at x. The layers start 0.09 apart, and the star mask below uses the
    // same function, so stars and sand agree on the skyline.
    auto ridge = [&](int layer, float x) {
        float l = float(layer);
        return -0.02f + 0.09f * l + 0.05f * std::sin(x * (3.0f + l) + l * 1.7f) + 0.035f * fbm(x * (1.5f + l * 0.5f), l * 3.0f, s.seed + uint32_t(layer), 3);
    };
    constexpr int LAYERS = 5;
    shade_pixels(canvas, [&](Vec2 q) {
        // Sky with the moon and its halo.
        float t = clamp01((q.y + 0.5f) / 0.6f);
        Colour c = mix(s.dark * 0.1f, mix(s.dark, s.mid, 0.25f) * 0.5f, t * t);
        float dm = length(q - moon);
        c += s.mid * (0.12f * std::exp(-dm / 0.12f));
        if (dm < 0.06f) {
            // The moon, with a few darker seas.
            float seas = smoothstep(0.1f, 0.5f, fbm(q.x * 40.0f, q.y * 40.0f, s.seed + 7, 3));
            c = mix(s.bright, hex_colour(0xFFFFFF), 0.4f) * (0.85f - 0.25f * seas);
        }
        // Dunes, far to near: each nearer one in front of the last.
        for (int layer = 0; layer < LAYERS; ++layer) {
            float top = ridge(layer, q.x);
            // The loop goes on after a hit: the last layer that covers the pixel overwrites c, so
            // the nearest dune wins even where crests cross.
            if (q.y < top) continue;
            // y grows downwards, so a negative slope is ground rising to the right, facing the
            // moon. A slope of -0.2 gives lit 0.8, and +0.2 gives 0.2.
            float slope = (ridge(layer, q.x + 0.004f) - top) / 0.004f;   // the moon is to the left
            float lit = clamp01(0.5f - slope * 1.5f);
            float below = q.y - top;
            float ripples = 0.5f + 0.5f * std::sin((q.x * 2.0f + below * 30.0f + fbm(q.x * 3.0f, q.y * 6.0f, s.seed + 9, 2)) * 60.0f);
            float near = float(layer) / float(LAYERS - 1);
            Colour sand = mix(s.dark * 1.5f, s.mid, 0.45f * lit) * (0.25f + 0.45f * lit) * (1.0f - 0.4f * near);
            // Scaling by near leaves the farthest dune smooth.
            sand += s.mid * (0.08f * ripples * near * lit);
            sand += mix(s.mid, s.bright, 0.6f) * (0.7f * lit * std::exp(-below / 0.005f));   // moonlit crest
            c = sand * std::exp(-below * 1.5f);
        }
        return c;
    });
    // Stars keep 0.03 above the far crest and 0.08 from the moon's centre, clear of its disc of
    // radius 0.06.
    add_stars(canvas, s.seed, 400, 0.6f, [&](Vec2 q) { return q.y < ridge(0, q.x) - 0.03f && length(q - moon) > 0.08f; });
    bloom(canvas, 0.35f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.35f);
}
