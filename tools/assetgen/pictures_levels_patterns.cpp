// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_levels_patterns.cpp: level backgrounds of pattern and structure:
// plasma, circuit boards, crystal caves, glass tiles and cubes, tunnels, cells, caustics,
// lattices, fractals, contour maps, out-of-focus lights and interference rings.
#include "assetgen/picture_levels.h"

namespace {

// Paints level backgrounds built from repeating structure: fields computed per pixel, and boards,
// crystals, cubes and lattices drawn as shapes and lines. Each painter takes its units from
// frame_of, fills the canvas through shade_pixels, adds any shapes on top, then calls bloom and
// vignette in that order. The style's variant switches scale, counts or geometry, and its seed
// drives both the noise and the PictureRandom draws, whose order therefore shapes the picture.
// Sharp features come mostly from one idea: a distance to a border put through a steep falloff.
constexpr float PI = 3.14159265f;

// Stays in 0..1 for negative input too: -0.25 gives 0.75, where fmod would give -0.25.
float fract(float v) { return v - std::floor(v); }

// Cosine palette: smooth neon cycles between the style's colours.
Colour cycle(const LevelStyle& s, float t) {
    // Repeats every 1.0 in t. At t = 0, a is 1 and b about 0.26, so the weights are 0.4 dark, 0.74
    // mid and 0.07 bright.
    float a = 0.5f + 0.5f * std::cos(2.0f * PI * t);
    float b = 0.5f + 0.5f * std::cos(2.0f * PI * (t + 0.33f));
    return s.dark * (0.4f * a) + s.mid * (a * (1.0f - b)) + s.bright * (b * b);
}

// A convex quadrilateral as the union of two triangles (enough for coverage and shading).
float sd_quad(Vec2 p, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // The corners must follow the outline in order, so that the triangles share the diagonal a to
    // c. Inside, the value also measures distance to that diagonal, so it can't serve as depth
    // below the outline; paint_glass_cubes shades by height instead.
    return std::min(sd_triangle(p, a, b, c), sd_triangle(p, a, c, d));
}

}  // namespace

// Sums four sine waves and some noise into one field v, then draws bright lines where the scaled
// field crosses whole numbers.
void paint_plasma(Canvas& canvas, const LevelStyle& s) {
    const float k = s.variant == 0 ? 1.0f : 1.8f;
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        float v = std::sin(q.x * 7.0f * k + 1.3f) + std::sin(q.y * 9.0f * k - 0.4f) +
                  std::sin((q.x + q.y) * 6.0f * k + 2.0f) + std::sin(length(q - Vec2{0.3f, -0.2f}) * 14.0f * k) +
                  0.8f * fbm(q.x * 2.0f, q.y * 2.0f, s.seed, 3);
        float bands = v * (s.variant == 0 ? 1.6f : 1.2f);
        float edge = std::fabs(fract(bands) - 0.5f) * 2.0f;   // 1 at the band borders
        // The high power narrows the border to a line: at 480 lines the exponent is 18, and an
        // edge of 0.9 already drops to 0.15.
        float line = std::pow(edge, 18.0f / f.k);
        // The colour moves more slowly than the bands: a full cycle takes a change of about 5.6 in
        // v, nearly nine bands in variant 0.
        Colour c = cycle(s, v * 0.18f + 0.1f);
        return c * (0.12f + 0.05f * edge) + c * (line * 0.9f) + s.bright * (line * 0.15f);
    });
    bloom(canvas, 0.35f, int(4 * f.k) + 1, 0.6f);
    vignette(canvas, 0.5f);
}

void paint_circuit(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    // Chips and traces are rounded to multiples of this pitch, 16 or 11 pixels at 480 lines, so
    // they line up with each other.
    const float grid = (s.variant == 0 ? 16.0f : 11.0f) * f.k;
    shade_pixels(canvas, [&](Vec2 q) {
        float n = fbm(q.x * 3.0f, q.y * 3.0f, s.seed, 4);
        Colour c = s.dark * (0.12f + 0.05f * n);
        // Fine solder-mask texture.
        float fine = std::sin(q.x * 900.0f / f.k) * std::sin(q.y * 900.0f / f.k);
        return c + s.dark * (0.02f * fine);
    });
    PictureRandom random(s.seed);
    // Chips: dark blocks with rows of pins.
    int chips = s.variant == 0 ? 5 : 9;
    for (int i = 0; i < chips; ++i) {
        float w = std::round(random.range(4.0f, 9.0f)) * grid, h = std::round(random.range(3.0f, 6.0f)) * grid;
        // Drawing from 0 to width minus w before rounding keeps the chip inside the picture to
        // within half a grid step.
        float x = std::round(random.range(0.0f, float(canvas.width) - w) / grid) * grid;
        float y = std::round(random.range(0.0f, float(canvas.height) - h) / grid) * grid;
        Vec2 c{x + w * 0.5f, y + h * 0.5f};
        paint_shape(canvas, x - 2, y - 2, x + w + 2, y + h + 2, [&](Vec2 p) { return sd_box(p, c, w * 0.5f, h * 0.5f, 3.0f * f.k); },
                    [&](Vec2 p, float d) {
                        // d is negative inside the box, so rim is 1 on the outline and fades
                        // inwards.
                        float rim = std::exp(d / (1.5f * f.k));
                        return s.dark * 0.05f + s.mid * (0.35f * rim) + s.mid * (0.04f * (p.y - y) / h);
                    });
        // Pins sit half a grid step apart along the top and bottom, starting half a step in from
        // the left side.
        for (float px = x + grid * 0.5f; px < x + w; px += grid * 0.5f) {
            add_line(canvas, {px, y - grid * 0.35f}, {px, y}, 1.5f * f.k, s.mid * 0.5f);
            add_line(canvas, {px, y + h}, {px, y + h + grid * 0.35f}, 1.5f * f.k, s.mid * 0.5f);
        }
    }
    // Traces: walks over the grid in straight and 45-degree runs, ending in pads.
    int traces = s.variant == 0 ? 70 : 110;
    for (int i = 0; i < traces; ++i) {
        // Braces evaluate their arguments from left to right, so x takes the first draw and y the
        // second; a call with parentheses would leave that order open.
        Vec2 p{std::round(random.range(0.0f, float(canvas.width)) / grid) * grid,
               std::round(random.range(0.0f, float(canvas.height)) / grid) * grid};
        int dir = random.below(8);
        int steps = 3 + random.below(14);
        float energy = random.uniform();
        // About 15% of the traces use the bright colour, and brightness runs from 0.25 to 0.85
        // with energy.
        Colour colour = (energy > 0.85f ? s.bright : s.mid) * (0.25f + 0.6f * energy);
        // Eight directions in order around the circle, 45 degrees apart, so adding 1 to dir turns
        // one way and adding 7, modulo 8, turns the other without going negative. From 0, which is
        // right, 7 leads to (1, -1), right and up.
        static const int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1}, DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        add_glow(canvas, p, 2.5f * f.k, colour * 1.2f);
        for (int step = 0; step < steps; ++step) {
            int run = 1 + random.below(4);
            // A diagonal run moves the same number of cells on both axes, so each corner stays on
            // the grid.
            Vec2 next{p.x + float(DX[dir] * run) * grid, p.y + float(DY[dir] * run) * grid};
            add_line(canvas, p, next, 1.6f * f.k, colour, 3.0f * f.k, colour * 0.25f);
            p = next;
            if (random.uniform() < 0.5f) dir = (dir + (random.uniform() < 0.5f ? 1 : 7)) % 8;
        }
        // The absolute value turns the disc into a ring of radius 3 and half thickness 1.2; its
        // outer radius of 4.2 fits in the box of 6.
        paint_shape(canvas, p.x - 6 * f.k, p.y - 6 * f.k, p.x + 6 * f.k, p.y + 6 * f.k,
                    [&](Vec2 q) { return std::fabs(sd_circle(q, p, 3.0f * f.k)) - 1.2f * f.k; },
                    [&](Vec2, float) { return colour * 1.5f; }, Blend::Add);
    }
    bloom(canvas, 0.3f, int(5 * f.k) + 1, 0.7f);
    vignette(canvas, 0.45f);
}

// Splits the picture into cells that are shaded as tilted facets, then lays eight large
// translucent crystals over them.
void paint_crystal_cave(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float zoom = s.variant == 0 ? 7.0f : 11.0f;
    shade_pixels(canvas, [&](Vec2 q) {
        Vec2 p = q * zoom;
        p.x += 0.4f * fbm(q.x * 3.0f, q.y * 3.0f, s.seed + 1, 3);
        Cellular cell = cellular(p.x, p.y, s.seed);
        // Each cell's id supplies four separate bytes: two for the tilt here, one for the hue and
        // one for the sparkle below. Pixels of a cell share them, so a facet has a single slope
        // and colour.
        float gx = float(cell.id & 0xFFu) / 255.0f - 0.5f, gy = float((cell.id >> 8) & 0xFFu) / 255.0f - 0.5f;
        // Brightness is 0.5 at the cell's own point and changes linearly from there along the
        // tilt.
        float facet = 0.5f + 1.6f * ((p.x - cell.px) * gx + (p.y - cell.py) * gy);
        // f.k * 480 / f.scale cancels to 1, so the falloff is 0.035 at zoom 7 and 0.055 at zoom
        // 11, both 0.005 of the picture height.
        float edge = std::exp(-(cell.f2 - cell.f1) / (0.035f * f.k * 480.0f / f.scale * zoom / 7.0f));
        float hue = float((cell.id >> 16) & 0xFFu) / 255.0f;
        Colour base = mix(s.mid, s.bright, hue * hue * 0.5f) * (0.7f + 0.6f * hue);
        // The cave closes in towards the edges and the floor.
        float open = 1.0f - smoothstep(0.15f, 0.75f, length(Vec2{q.x * 0.8f, q.y - 0.05f}));
        float sparkle = float((cell.id >> 24) & 0xFFu) / 255.0f;
        Colour c = base * (clamp01(facet) * 0.3f * open + 0.03f) + s.bright * (edge * (0.15f + 0.5f * open));
        // Passes for byte values from 238 up, about 7% of the cells.
        if (sparkle > 0.93f) c += s.bright * (0.25f * open);
        return c;
    });
    // Large crystals rising from the floor and hanging from the ceiling.
    PictureRandom random(s.seed + 3);
    for (int i = 0; i < 8; ++i) {
        bool floor = i < 5;
        float x = random.range(0.0f, float(canvas.width));
        // The base lies 10 pixels outside the picture, which hides the crystal's flat end.
        float base_y = floor ? float(canvas.height) + 10.0f : -10.0f;
        // Crystals hanging from the ceiling get 0.6 of the drawn height, so they stay shorter on
        // average than those on the floor.
        float height = random.range(0.15f, 0.42f) * f.scale * (floor ? 1.0f : 0.6f);
        float half = random.range(0.04f, 0.085f) * f.scale;
        float lean = random.range(-0.35f, 0.35f) * height;
        Vec2 tip{x + lean, base_y + (floor ? -height : height)};
        Vec2 l{x - half, base_y}, r{x + half, base_y};
        Vec2 m{x + lean * 0.1f, base_y + (floor ? -height * 0.15f : height * 0.15f)};
        Colour tint = random.uniform() < 0.5f ? s.mid : s.bright;
        // The lean can carry the tip sideways past the base, so the box takes the outermost of the
        // two.
        paint_shape(canvas, std::min(l.x, tip.x), std::min(tip.y, base_y), std::max(r.x, tip.x), std::max(tip.y, base_y),
                    [&](Vec2 p) { return sd_triangle(p, l, r, tip); },
                    [&](Vec2 p, float d) {
                        float side = (p.x - (x + lean * (1.0f - std::fabs(p.y - base_y) / height))) / half;
                        float light = side < 0.0f ? 0.55f : 0.2f;
                        float rim = std::exp(d / (1.2f * f.k));
                        float along = clamp01(std::fabs(p.y - base_y) / height);
                        return tint * (light * (0.5f + 0.6f * along)) + s.bright * (rim * 0.7f);
                    },
                    Blend::Over, 0.85f);
        // A crease from 15% of the height up to the tip.
        add_line(canvas, m, tip, 1.0f * f.k, tint * 0.5f);
    }
    bloom(canvas, 0.3f, int(5 * f.k) + 1, 0.6f);
    vignette(canvas, 0.5f);
}

void paint_hex_tiles(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float size = s.variant == 0 ? 0.06f : 0.035f;
    shade_pixels(canvas, [&](Vec2 q) {
        // Axial hex coordinates of the pixel, rounded to the nearest hex centre.
        float fq = (2.0f / 3.0f * q.x) / size;
        float fr = (-1.0f / 3.0f * q.x + 0.57735f * q.y) / size;
        float fs = -fq - fr;
        float rq = std::round(fq), rr = std::round(fr), rs = std::round(fs);
        float dq = std::fabs(rq - fq), dr = std::fabs(rr - fr), ds = std::fabs(rs - fs);
        // Rounding each coordinate alone can break the zero sum, so the one with the largest error
        // is rebuilt from the others. For (0.4, 0.4, -0.8) rounding gives (0, 0, -1), and rr
        // becomes 1. If ds is largest nothing needs doing, as rs isn't used again.
        if (dq > dr && dq > ds) rq = -rr - rs;
        else if (dr > ds) rr = -rq - rs;
        Vec2 centre{size * 1.5f * rq, size * 1.7320508f * (rr + rq * 0.5f)};
        Vec2 d = q - centre;
        // Distance to the hex border (flat-topped hex of circumradius size).
        float ax = std::fabs(d.x), ay = std::fabs(d.y);
        // Largest of the distances along the hexagon's side directions; it equals 0.866 * size on
        // the outline, so border is 0 there and positive inside.
        float inner = std::max(ay, ax * 0.8660254f + ay * 0.5f);
        float border = size * 0.8660254f - inner;
        uint32_t h = lattice_hash(int(rq), int(rr), s.seed);
        float lit = float(h & 0xFFu) / 255.0f;
        // Sampled at the tile's centre rather than the pixel, so a tile takes one value as a
        // whole.
        float wave = 0.5f + 0.5f * std::sin(centre.x * 5.0f + centre.y * 3.0f + fbm(centre.x * 2.0f, centre.y * 2.0f, s.seed, 3) * 4.0f);
        // The sixth power leaves few tiles strongly lit: 0.5 falls to 0.016, while 0.9 keeps 0.53.
        float glow = std::pow(lit, 6.0f) * 0.9f + wave * 0.08f;
        float gloss = clamp01(0.5f - d.y / size) * 0.12f;
        Colour fill = mix(s.dark, s.mid, glow) * (0.15f + glow) + s.bright * (gloss * (0.3f + glow));
        // A tight line with a fainter, wider halo, both measured in real pixels so they stay
        // equally thin at any picture size.
        float edge = std::exp(-border / (1.3f * f.px)) + 0.35f * std::exp(-border / (6.0f * f.px));
        Colour edge_c = mix(s.mid, s.bright, std::pow(lit, 4.0f)) * (0.55f * edge * (0.4f + wave * 0.6f));
        return fill + edge_c;
    });
    bloom(canvas, 0.35f, int(5 * f.k) + 1, 0.6f);
    vignette(canvas, 0.5f);
}

void paint_glass_cubes(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        float t = clamp01(q.y + 0.5f);
        return mix(s.dark * 0.05f, s.dark * 0.3f, t) + s.mid * (0.05f * std::exp(-length(q) * 3.0f));
    });
    const float edge = (s.variant == 0 ? 34.0f : 22.0f) * f.k;   // cube edge on screen
    const int n = s.variant == 0 ? 9 : 14;
    Vec2 origin{float(canvas.width) * 0.5f, float(canvas.height) * (s.variant == 0 ? 0.3f : 0.2f)};
    // Isometric axes: ex goes right and down, ey left and down, ez straight up. Cubes with a
    // larger i + j therefore sit lower on screen and must be drawn later.
    Vec2 ex{edge * 0.866f, edge * 0.5f}, ey{-edge * 0.866f, edge * 0.5f}, ez{0.0f, -edge};
    PictureRandom random(s.seed);
    // Back to front: larger i + j is nearer.
    std::vector<int> heights(size_t(n * n));
    for (int& h : heights) h = random.below(4);
    // Walks the grid by diagonals, and each stack from the bottom up, so a translucent cube is
    // laid over the ones behind and beneath it.
    for (int sum = 0; sum <= 2 * (n - 1); ++sum)
        for (int i = 0; i < n; ++i) {
            int j = sum - i;
            if (j < 0 || j >= n) continue;
            float di = float(i) - float(n) * 0.5f, dj = float(j) - float(n) * 0.5f;
            float dist = std::sqrt(di * di + dj * dj);
            // Stacks are 0 to 3 cubes high, with two more within 2.5 cells of the centre; a zero
            // elsewhere leaves a gap.
            int stack = heights[size_t(i * n + j)] + (dist < 2.5f ? 2 : 0);
            for (int k = 0; k < stack; ++k) {
                // Subtracting n / 2 steps on both axes puts the middle cell at the origin: with n
                // = 9 that is i = j = 4. The last term lowers the whole group by three edges.
                Vec2 base = origin + ex * float(i) + ey * float(j) + ez * float(k) - ex * float(n / 2) - ey * float(n / 2) + Vec2{0.0f, edge * 3.0f};
                // Only the three faces turned to the viewer are built. Their corners run around
                // the outline, as sd_quad and the edge loop in face require.
                Vec2 top[4] = {base + ez, base + ez + ex, base + ez + ex + ey, base + ez + ey};
                Vec2 left[4] = {base + ey, base + ey + ex, base + ey + ex + ez, base + ey + ez};
                Vec2 right[4] = {base + ex, base + ex + ey, base + ex + ey + ez, base + ex + ez};
                // k is at most 4, so i * 7 + k differs for each cube of a column and its
                // neighbours; the draw is independent of the random stream.
                uint32_t h = lattice_hash(i * 7 + k, j, s.seed);
                // One hash value in sixteen makes the cube glow.
                bool glowing = (h & 15u) == 0u;
                Colour tint = glowing ? s.bright : mix(s.mid, s.bright, float((h >> 4) & 255u) / 600.0f);
                float fade = 1.0f - clamp01(dist / float(n));
                auto face = [&](Vec2* v, float light, float opacity) {
                    float x0 = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x)), x1 = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
                    float y0 = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y)), y1 = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
                    paint_shape(canvas, x0, y0, x1, y1, [&](Vec2 p) { return sd_quad(p, v[0], v[1], v[2], v[3]); },
                                [&](Vec2 p, float) {
                                    // The + 1 keeps the divisor above zero for a very flat face.
                                    float grad = clamp01((p.y - y0) / (y1 - y0 + 1.0f));
                                    return tint * (light * (glowing ? 0.9f : 0.35f) * (0.6f + 0.4f * (1.0f - grad)));
                                },
                                Blend::Over, opacity);
                    for (int e = 0; e < 4; ++e)
                        add_line(canvas, v[e], v[(e + 1) % 4], 0.9f * f.k, tint * (0.22f + 0.3f * fade), 1.5f * f.k, tint * 0.08f);
                };
                face(left, 0.45f, 0.55f);
                face(right, 0.3f, 0.55f);
                // Drawn last, so the edges of the top lie over those of the two sides.
                face(top, 0.8f, 0.6f);
            }
        }
    bloom(canvas, 0.3f, int(6 * f.k) + 1, 0.6f);
    vignette(canvas, 0.5f);
}

void paint_tunnel(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const bool square = s.variant == 1;
    const Vec2 vanish{0.1f, -0.05f};
    shade_pixels(canvas, [&](Vec2 q) {
        Vec2 d = q - vanish;
        // The larger of the two offsets has squares as its level lines, the length has circles;
        // that choice alone turns the round tunnel into a square one.
        float r = square ? std::max(std::fabs(d.x), std::fabs(d.y)) : length(d);
        // Keeps the divisions below finite at the vanishing point and limits z to 120.
        r = std::max(r, 1e-3f);
        float a = std::atan2(d.y, d.x) / (2.0f * PI);
        float z = 0.12f / r;
        // Slope of 0.12 / r times one pixel. At r = 0.12 and 480 lines, z is 1 and dz about 0.017;
        // it grows with the square of depth.
        float dz = z * z / 0.12f * f.px;   // depth per pixel
        constexpr float RINGS = 5.0f;   // rings per unit of depth
        float ring = std::fabs(fract(z * RINGS) - 0.5f) * 2.0f;
        // Widening with dz lets distant rings melt together instead of flickering between pixels.
        float ring_w = dz * RINGS * 2.5f + 0.02f;
        float ring_line = std::exp(-(1.0f - ring) * (1.0f - ring) / (ring_w * ring_w));
        // The count must be whole, because the angle jumps by a full turn on the left side and the
        // lines have to meet there.
        float seg = std::fabs(fract(a * (square ? 16.0f : 24.0f)) - 0.5f) * 2.0f;
        float seg_w = (square ? 16.0f : 24.0f) * f.px / (2.0f * PI * r) * 1.5f;
        float seg_line = std::exp(-(1.0f - seg) * (1.0f - seg) / (seg_w * seg_w * 4.0f + 1e-5f));
        // Dims with depth: 0.84 at r = 0.12, but only 0.17 at r = 0.012.
        float fog = std::exp(-z * 0.18f);
        float panel = fbm(a * 24.0f, z * 1.5f, s.seed, 3);
        Colour c = mix(s.dark, s.mid, 0.5f + 0.5f * panel) * (0.12f * fog);
        // The tint restarts every four units of depth.
        c += mix(s.mid, s.bright, fract(z * 0.25f)) * ((ring_line * 0.9f + seg_line * 0.5f) * fog);
        // The light at the end of the tunnel.
        c += s.bright * (0.5f * std::exp(-r / 0.025f)) + s.mid * (0.15f * std::exp(-r / 0.12f));
        return c;
    });
    bloom(canvas, 0.35f, int(6 * f.k) + 1, 0.6f);
    vignette(canvas, 0.3f);
}

void paint_membrane(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float zoom = s.variant == 0 ? 6.0f : 10.0f;
    shade_pixels(canvas, [&](Vec2 q) {
        Vec2 p = q * zoom;
        p.x += 0.9f * fbm(q.x * 2.0f, q.y * 2.0f, s.seed + 1, 4);
        // The different seed and the shift of 7 make this bend independent of the one in x, so
        // walls wander instead of sliding along a diagonal.
        p.y += 0.9f * fbm(q.x * 2.0f + 7.0f, q.y * 2.0f, s.seed + 2, 4);
        Cellular cell = cellular(p.x, p.y, s.seed, 1.0f);
        float wall = cell.f2 - cell.f1;
        // A narrow core plus a wide, weak skirt: 1.15 on the wall itself and about 0.1 at a gap of
        // 0.15.
        float line = std::exp(-wall / 0.03f) * 0.9f + std::exp(-wall / 0.15f) * 0.25f;
        // Peaks at the cell's own point and is gone by a distance of about 0.2; tone scales it
        // later, so some cells show hardly any nucleus.
        float nucleus = std::exp(-cell.f1 * cell.f1 / 0.01f);
        float tone = float(cell.id & 0xFFu) / 255.0f;
        Colour inside = mix(s.dark, s.mid, tone * 0.5f) * (0.12f + 0.2f * cell.f1);
        return inside + mix(s.mid, s.bright, tone) * line * 0.7f + s.bright * (nucleus * 0.35f * tone);
    });
    bloom(canvas, 0.35f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.5f);
}

void paint_caustics(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        // 0 at the top edge and 1 at the bottom.
        float depth = q.y + 0.5f;
        Colour water = mix(s.mid * 0.35f, s.dark * 0.08f, clamp01(depth * 1.1f));
        Vec2 p = q * (s.variant == 0 ? 7.0f : 11.0f);
        p.x += 0.6f * fbm(q.x * 2.0f, q.y * 2.0f, s.seed, 3);
        p.y += 0.6f * fbm(q.x * 2.0f + 3.0f, q.y * 2.0f, s.seed + 1, 3);
        Cellular cell = cellular(p.x, p.y, s.seed + 2);
        float caustic = std::exp(-(cell.f2 - cell.f1) / 0.07f);
        // A finer layer, 1.7 times as dense and at half strength, breaks up the regular net of the
        // first.
        Cellular cell2 = cellular(p.x * 1.7f + 2.0f, p.y * 1.7f, s.seed + 3);
        caustic += 0.5f * std::exp(-(cell2.f2 - cell2.f1) / 0.06f);
        float floor = smoothstep(0.1f, 0.45f, q.y);
        // Shafts of light slanting down from the surface.
        float shaft = std::pow(0.5f + 0.5f * fbm(q.x * 6.0f + q.y * 2.2f, 0.3f, s.seed + 4, 3), 4.0f) * (1.0f - clamp01(depth));
        return water + mix(s.mid, s.bright, 0.6f) * (caustic * (0.12f + 0.5f * floor)) + s.bright * (shaft * 0.45f);
    });
    // Rising bubbles.
    PictureRandom random(s.seed + 5);
    for (int i = 0; i < 40; ++i) {
        Vec2 p{random.range(0.0f, float(canvas.width)), random.range(0.0f, float(canvas.height))};
        float r = random.range(1.5f, 6.0f) * f.k;
        // The absolute value keeps only a thin outline of the bubble; the glow that follows adds a
        // highlight to its upper left.
        paint_shape(canvas, p.x - r, p.y - r, p.x + r, p.y + r, [&](Vec2 x) { return std::fabs(sd_circle(x, p, r)) - 0.6f * f.k; },
                    [&](Vec2, float) { return s.bright * 0.35f; }, Blend::Add);
        add_glow(canvas, p - Vec2{r * 0.35f, r * 0.35f}, r * 0.25f, s.bright * 0.4f);
    }
    bloom(canvas, 0.35f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.4f);
}

void paint_lattice(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) { return s.dark * (0.06f + 0.06f * (0.5f + 0.5f * fbm(q.x, q.y, s.seed, 3))); });
    const int n = s.variant == 0 ? 6 : 8;
    const float yaw = s.variant == 0 ? 0.6f : 0.25f, pitch = s.variant == 0 ? 0.45f : 0.7f;
    // Turns a point by yaw and then pitch, moves it away from the eye and divides by depth. The
    // depth comes back through the reference, for the caller to derive brightness from.
    auto project = [&](float x, float y, float z, float& depth) {
        float c = std::cos(yaw), sn = std::sin(yaw);
        float x1 = x * c - z * sn, z1 = x * sn + z * c;
        float cp = std::cos(pitch), sp = std::sin(pitch);
        float y1 = y * cp - z1 * sp, z2 = y * sp + z1 * cp;
        // A cube corner lies at most 1.74 from the centre, so depth stays above 0.86 and the
        // division is sound. A larger span needs a larger offset.
        depth = z2 + 2.6f;
        float scale = 1.35f / depth;
        return to_pixels(canvas, f, {x1 * scale, y1 * scale});
    };
    float span = 1.0f;
    // Maps 0 to -1 and n - 1 to +1; n = 6 gives steps of 0.4.
    auto coord = [&](int i) { return (float(i) / float(n - 1) - 0.5f) * 2.0f * span; };
    PictureRandom random(s.seed);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                float depth;
                Vec2 p = project(coord(i), coord(j), coord(k), depth);
                // 0 at depth 4.0 and beyond, 1 at 1.2 and closer.
                float near = clamp01((4.0f - depth) / 2.8f);
                Colour c = mix(s.mid, s.bright, near) * (0.15f + 0.5f * near * near);
                const int di[3] = {1, 0, 0}, dj[3] = {0, 1, 0}, dk[3] = {0, 0, 1};
                for (int e = 0; e < 3; ++e) {
                    // Each node links only to its next neighbour on each axis, so an edge is drawn
                    // once: 540 edges for n = 6.
                    if (i + di[e] >= n || j + dj[e] >= n || k + dk[e] >= n) continue;
                    float d2;
                    Vec2 q = project(coord(i + di[e]), coord(j + dj[e]), coord(k + dk[e]), d2);
                    add_line(canvas, p, q, (0.6f + 1.2f * near) * f.k, c * 0.5f, (1.5f + 2.0f * near) * f.k, c * 0.12f);
                }
                // Drawn for each node, bright or not; about one in ten gets a glow factor of 2.3
                // instead of 0.8.
                float pulse = random.uniform();
                add_glow(canvas, p, (1.2f + 2.5f * near) * f.k, c * (0.8f + (pulse > 0.9f ? 1.5f : 0.0f)));
            }
    bloom(canvas, 0.3f, int(6 * f.k) + 1, 0.6f);
    vignette(canvas, 0.45f);
}

void paint_julia(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    // The constant added at each step. It decides the shape of the whole set, so each variant has
    // its own zoom.
    const float cr = s.variant == 0 ? -0.8f : -0.70176f, ci = s.variant == 0 ? 0.156f : -0.3842f;
    const float zoom = s.variant == 0 ? 2.1f : 2.6f;
    shade_pixels(canvas, [&](Vec2 q) {
        float zr = q.x * zoom, zi = q.y * zoom;
        float trap = 1e9f;
        int i = 0;
        constexpr int LIMIT = 120;
        // Repeats z = z * z + c until z is more than 8 from the origin or the limit is reached.
        for (; i < LIMIT && zr * zr + zi * zi < 64.0f; ++i) {
            // Held in t because the next line still needs the old zr.
            float t = zr * zr - zi * zi + cr;
            zi = 2.0f * zr * zi + ci;
            zr = t;
            // Smallest product of the two parts so far; it is near zero for paths that come close
            // to an axis, and lights fine threads in the set.
            trap = std::min(trap, std::fabs(zr * zi));
        }
        if (i == LIMIT) return s.dark * 0.05f + s.mid * (0.3f * std::exp(-trap * 30.0f));
        // Turns the whole step count into a continuous one, which removes the colour bands.
        // Leaving at exactly 64 with i = 10 gives 11 - log2(6) = 8.4.
        float smooth = float(i) + 1.0f - std::log2(std::max(1.0001f, std::log2(zr * zr + zi * zi)));
        float t = smooth / float(LIMIT);
        // Reaches full strength after a third of the limit, 40 steps.
        float glow = std::pow(clamp01(t * 3.0f), 1.6f);
        Colour stops[3] = {s.dark, s.mid, s.bright};
        float haze = 0.5f + 0.5f * fbm(q.x * 2.0f, q.y * 2.0f, s.seed, 3);
        return s.dark * (0.25f * haze) + palette(stops, 3, glow * 0.85f) * (glow * 0.75f) + s.bright * (0.2f * std::exp(-trap * 40.0f) * glow);
    });
    bloom(canvas, 0.35f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.4f);
}

void paint_contours(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float zoom = s.variant == 0 ? 2.2f : 3.5f;
    const float levels = s.variant == 0 ? 18.0f : 12.0f;
    auto height = [&](Vec2 q) { return fbm(q.x * zoom, q.y * zoom, s.seed, 5) * 0.5f + 0.5f; };
    shade_pixels(canvas, [&](Vec2 q) {
        float h = height(q);
        // Height change to the pixel on the right and to the one below; this costs three noise
        // evaluations per pixel.
        float hx = height({q.x + f.px, q.y}) - h, hy = height({q.x, q.y + f.px}) - h;
        // The small term keeps the division below finite on level ground.
        float slope = std::sqrt(hx * hx + hy * hy) * levels + 1e-5f;   // contour lines per pixel
        float v = h * levels;
        // Dividing by the slope turns a height difference into pixels, so lines are equally thick
        // on steep and gentle ground. For v = 3.1 the gap is 0.1; with a slope of 0.05 that is 2
        // pixels.
        float dist = std::fabs(fract(v + 0.5f) - 0.5f) / slope;        // pixels to the nearest line
        // Each fifth line is major: it fades out over 1.5 pixels instead of 0.8 and has full
        // strength instead of 0.45.
        float major = std::fabs(std::fmod(std::round(v), 5.0f)) < 0.5f ? 1.0f : 0.0f;
        float line = clamp01(1.0f - dist / (0.8f + 0.7f * major)) * (0.45f + 0.55f * major);
        float shade = clamp01(0.5f + (hx - hy) * 60.0f / f.k);
        Colour stops[3] = {s.dark, s.mid, s.bright};
        Colour tint = palette(stops, 3, h);
        return tint * (0.05f + 0.1f * shade) + tint * (line * 0.9f);
    });
    // Survey marks on a few peaks.
    PictureRandom random(s.seed + 1);
    for (int i = 0; i < 6; ++i) {
        // Positions are random draws kept 10% in from each side; height plays no part in them.
        Vec2 p{random.range(0.1f, 0.9f) * float(canvas.width), random.range(0.1f, 0.9f) * float(canvas.height)};
        add_line(canvas, p - Vec2{6 * f.k, 0}, p + Vec2{6 * f.k, 0}, 1.0f * f.k, s.bright * 0.6f);
        add_line(canvas, p - Vec2{0, 6 * f.k}, p + Vec2{0, 6 * f.k}, 1.0f * f.k, s.bright * 0.6f);
    }
    bloom(canvas, 0.3f, int(4 * f.k) + 1, 0.5f);
    vignette(canvas, 0.45f);
}

void paint_bokeh(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        float n = fbm(q.x * 1.5f, q.y * 1.5f, s.seed, 3);
        return mix(s.dark * 0.05f, s.dark * 0.25f, clamp01(n + 0.5f));
    });
    PictureRandom random(s.seed);
    int count = s.variant == 0 ? 90 : 150;
    for (int i = 0; i < count; ++i) {
        float depth = random.uniform();
        Vec2 p{random.range(-0.05f, 1.05f) * float(canvas.width), random.range(-0.05f, 1.05f) * float(canvas.height)};
        // Variant 1 replaces the height drawn above with one along a sine curve, scattered by
        // 0.12, so the discs form a winding band. This takes one more draw per disc.
        if (s.variant == 1) p.y = float(canvas.height) * (0.5f + 0.35f * std::sin(p.x / float(canvas.width) * 5.0f + 1.0f) + random.range(-0.12f, 0.12f));
        // Squaring favours small discs: radii run from 4 to 42 pixels at 480 lines, but half of
        // them stay below 13.5.
        float r = (4.0f + 38.0f * depth * depth) * f.k;
        float pick = random.uniform();
        Colour c = pick < 0.45f ? s.mid : (pick < 0.8f ? s.bright : mix(s.mid, s.bright, 0.5f));
        // Large discs are fainter, as if the same light were spread wider. The shape below divides
        // its distance by 1 + 3 * depth to soften big edges, and the shading multiplies it back to
        // get the rim in true pixels.
        float power = (0.12f + 0.3f * (1.0f - depth)) * random.range(0.4f, 1.0f);
        // Out-of-focus discs: flat, a touch brighter at the rim.
        paint_shape(canvas, p.x - r - 2, p.y - r - 2, p.x + r + 2, p.y + r + 2,
                    [&](Vec2 x) { return sd_circle(x, p, r) / (1.0f + depth * 3.0f); },
                    [&](Vec2, float d) { return c * (power * (1.0f + 0.6f * std::exp(d * (1.0f + depth * 3.0f) / (2.0f * f.k)))); },
                    Blend::Add);
    }
    // Small sharp points among the blurred discs.
    for (int i = 0; i < 40; ++i) {
        Vec2 p{random.range(0.0f, float(canvas.width)), random.range(0.0f, float(canvas.height))};
        add_glow(canvas, p, random.range(0.8f, 1.6f) * f.k, s.bright * 0.9f);
    }
    bloom(canvas, 0.4f, int(6 * f.k) + 1, 0.4f);
    vignette(canvas, 0.4f);
}

void paint_interference(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const Vec2 a = s.variant == 0 ? Vec2{-0.35f, -0.1f} : Vec2{-0.2f, 0.45f};
    const Vec2 b = s.variant == 0 ? Vec2{0.4f, 0.15f} : Vec2{0.25f, -0.5f};
    const float k = s.variant == 0 ? 90.0f : 130.0f;
    shade_pixels(canvas, [&](Vec2 q) {
        float da = length(q - a), db = length(q - b);
        float width = k * f.px * 1.4f;   // phase per pixel
        // Zero where a ring lies, which happens each 2 PI / k from the source: 0.07 of the height
        // for k = 90.
        float ra = std::fabs(std::sin(da * k * 0.5f)), rb = std::fabs(std::sin(db * k * 0.5f));
        // Near a ring the sine is almost linear, so the brightness falls to 1/e about 2.8 pixels
        // away at any picture size.
        float la = std::exp(-ra * ra / (width * width)), lb = std::exp(-rb * rb / (width * width));
        float fa = std::exp(-da * 1.8f), fb = std::exp(-db * 1.8f);
        Colour c = s.dark * 0.06f;
        c += s.mid * (la * 0.55f * fa) + s.bright * (lb * 0.45f * fb);
        // The product is large only where rings of both sources cross, which puts white points
        // there.
        c += hex_colour(0xFFFFFF) * (la * lb * 0.35f * fa * fb);
        // The slow beat of the two wave trains.
        float beat = 0.5f + 0.5f * std::cos((da - db) * k * 0.5f);
        // beat depends only on the difference of the distances, so its bands are hyperbolas around
        // a and b; they fade with both sources.
        c += mix(s.mid, s.bright, 0.5f) * (0.05f * beat * (fa + fb));
        return c;
    });
    bloom(canvas, 0.3f, int(4 * f.k) + 1, 0.5f);
    vignette(canvas, 0.4f);
}
