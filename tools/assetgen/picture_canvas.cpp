// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_canvas.cpp: the float canvas, its shapes, glows and blurs.
#include "assetgen/picture_canvas.h"

// Draws in unclamped float colour and turns the result into bytes at the end. Shapes are measured
// as signed distances from a pixel centre, at index plus 0.5, and glows and lines add light on top
// of what is already there, so channels can pass 1. Bloom and blur need that excess, so
// canvas_to_rgb, which limits the range, has to run after them. Bloom chains the other steps: it
// copies the excess to a second canvas, blurs that and adds it back.
Colour hex_colour(uint32_t rgb) {
    return {float((rgb >> 16) & 255u) / 255.0f, float((rgb >> 8) & 255u) / 255.0f, float(rgb & 255u) / 255.0f};
}

// Subtracting the floor wraps hue both ways: -0.25 becomes 0.75, so h is 4.5, sector 4 with f 0.5.
// The modulo catches a tiny negative hue, whose wrapped value can round up to exactly 1 and give h
// = 6.
Colour hsv_colour(float hue, float saturation, float value) {
    float h = (hue - std::floor(hue)) * 6.0f;
    int sector = int(h) % 6;
    float f = h - std::floor(h);
    float p = value * (1.0f - saturation), q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0: return {value, t, p};
        case 1: return {q, value, p};
        case 2: return {p, value, t};
        case 3: return {p, q, value};
        case 4: return {t, p, value};
        default: return {value, p, q};
    }
}

Colour palette(const Colour* stops, int count, float t) {
    if (count <= 1) return stops[0];
    float x = clamp01(t) * float(count - 1);
    // Capping i at count - 2 keeps stops[i + 1] in range at t = 1. With 4 stops, t = 1 gives x =
    // 3, i = 2 and a fraction of 1, which is the last stop.
    int i = std::min(count - 2, int(x));
    return mix(stops[i], stops[i + 1], x - float(i));
}

float sd_box(Vec2 p, Vec2 centre, float hx, float hy, float radius) {
    // The box is shrunk by radius and the final subtraction grows it back, which rounds the
    // corners. For half extents 10 and 6 with radius 2, an offset of (11, 8) gives q = (3, 4) and
    // a distance of 5 - 2 = 3; the centre gives -4 - 2 = -6.
    float qx = std::fabs(p.x - centre.x) - (hx - radius);
    float qy = std::fabs(p.y - centre.y) - (hy - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sd_capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    Vec2 pa = p - a, ba = b - a;
    float denom = dot(ba, ba);
    // With a equal to b there is no direction to project on, so h stays 0 and the shape is a
    // circle around a.
    float h = denom > 0.0f ? clamp01(dot(pa, ba) / denom) : 0.0f;
    return length(pa - ba * h) - radius;
}

float sd_ellipse(Vec2 p, Vec2 centre, float rx, float ry) {
    // The usual first-order estimate: exact on the axes, close elsewhere, which is all
    // antialiasing and shading need.
    float x = (p.x - centre.x) / rx, y = (p.y - centre.y) / ry;
    float k0 = std::sqrt(x * x + y * y);
    float x1 = x / rx, y1 = y / ry;
    float k1 = std::sqrt(x1 * x1 + y1 * y1);
    // At the centre k0 and k1 both vanish and the quotient would be 0/0; the nearest edge there is
    // one shorter half axis away.
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
}

float sd_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto edge_distance = [&p](Vec2 from, Vec2 to) {
        Vec2 e = to - from, v = p - from;
        // Divides by the squared edge length, so the three corners must be distinct.
        float t = clamp01(dot(v, e) / dot(e, e));
        return length(v - e * t);
    };
    float d = std::min(edge_distance(a, b), std::min(edge_distance(b, c), edge_distance(c, a)));
    auto side = [&p](Vec2 from, Vec2 to) { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
    float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    // The side signs agree for an inside point, all positive or all negative depending on the
    // winding, so both cases are accepted.
    bool inside = (s0 >= 0.0f && s1 >= 0.0f && s2 >= 0.0f) || (s0 <= 0.0f && s1 <= 0.0f && s2 <= 0.0f);
    return inside ? -d : d;
}

// Callers may pass positions off the canvas; they are dropped here. Multiply fades towards the
// product: dst 0.8, colour 0.5 and alpha 0.5 give 0.6.
void blend_pixel(Canvas& canvas, int x, int y, Colour colour, float alpha, Blend mode) {
    if (!canvas.inside(x, y) || alpha <= 0.0f) return;
    Colour& dst = canvas.at(x, y);
    switch (mode) {
        case Blend::Over: dst = mix(dst, colour, alpha); break;
        case Blend::Add: dst += colour * alpha; break;
        case Blend::Multiply: dst = mix(dst, dst * colour, alpha); break;
    }
}

void add_glow(Canvas& canvas, Vec2 centre, float radius, Colour colour) {
    if (radius <= 0.0f) return;
    float reach = radius * 3.0f;
    int x0 = std::max(0, int(centre.x - reach)), x1 = std::min(canvas.width - 1, int(centre.x + reach));
    int y0 = std::max(0, int(centre.y - reach)), y1 = std::min(canvas.height - 1, int(centre.y + reach));
    float inv = 1.0f / (radius * radius);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = float(x) + 0.5f - centre.x, dy = float(y) + 0.5f - centre.y;
            float w = std::exp(-(dx * dx + dy * dy) * inv);
            // The weight falls below this at about 2.5 radii, inside the visited box of 3, so the
            // box edges never show.
            if (w > 0.002f) canvas.at(x, y) += colour * w;
        }
}

void add_line(Canvas& canvas, Vec2 a, Vec2 b, float width, Colour colour, float halo, Colour halo_colour) {
    // Long lines are visited in short pieces so that only pixels near the line are touched. A
    // pixel belongs to the piece its projection onto the whole line falls in, so pieces never
    // add twice where they meet.
    float reach = width * 0.5f + 1.0f + halo * 3.0f;
    float inv_halo = halo > 0.0f ? 1.0f / (halo * halo) : 0.0f;
    Vec2 ab = b - a;
    float len2 = dot(ab, ab);
    int pieces = std::max(1, int(std::sqrt(len2) / 24.0f));
    for (int k = 0; k < pieces; ++k) {
        float t0 = float(k) / float(pieces), t1 = float(k + 1) / float(pieces);
        Vec2 p0 = a + ab * t0, p1 = a + ab * t1;
        int x0 = std::max(0, int(std::floor(std::min(p0.x, p1.x) - reach)));
        int x1 = std::min(canvas.width - 1, int(std::ceil(std::max(p0.x, p1.x) + reach)));
        int y0 = std::max(0, int(std::floor(std::min(p0.y, p1.y) - reach)));
        int y1 = std::min(canvas.height - 1, int(std::ceil(std::max(p0.y, p1.y) + reach)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
                float t = len2 > 0.0f ? dot(p - a, ab) / len2 : 0.0f;
                // Half-open ranges give a pixel on a joint to one piece: with 4 pieces, t = 0.5
                // belongs to k = 2 and not to k = 1. The first and last pieces also take the
                // pixels beyond the ends, which form the round caps.
                bool mine = (t >= t0 || k == 0) && (t < t1 || k == pieces - 1);
                if (!mine) continue;
                float d = length(p - (a + ab * clamp01(t)));
                // Coverage is one half at the nominal edge. A line thinner than a pixel dims
                // instead of vanishing: width 0.6 peaks at 0.8.
                float core = clamp01(width * 0.5f + 0.5f - d);
                Colour c = colour * core;
                if (halo > 0.0f) c += halo_colour * std::exp(-d * d * inv_halo);
                canvas.at(x, y) += c;
            }
    }
}

void add_sparkle(Canvas& canvas, Vec2 centre, float size, Colour colour) {
    // Glow and both rays overlap at the centre, adding up to about 3.1 times colour there, enough
    // for Tone::Glow to whiten it.
    add_glow(canvas, centre, size * 0.18f, colour * 1.5f);
    add_line(canvas, {centre.x - size, centre.y}, {centre.x + size, centre.y}, 0.6f, colour * 0.5f, size * 0.05f,
             colour * 0.4f);
    add_line(canvas, {centre.x, centre.y - size}, {centre.x, centre.y + size}, 0.6f, colour * 0.5f, size * 0.05f,
             colour * 0.4f);
}

namespace {

// One box pass along a line of n values spaced by stride; outside counts as zero.
void box_pass(Colour* line, int n, int stride, int radius, std::vector<Colour>& scratch) {
    scratch.assign(size_t(n), Colour{});
    Colour sum{};
    float inv = 1.0f / float(2 * radius + 1);
    for (int i = 0; i < std::min(radius, n); ++i) sum += line[size_t(i) * size_t(stride)];
    for (int i = 0; i < n; ++i) {
        int add = i + radius, sub = i - radius - 1;
        if (add < n) sum += line[size_t(add) * size_t(stride)];
        if (sub >= 0) sum = sum - line[size_t(sub) * size_t(stride)];
        scratch[size_t(i)] = sum * inv;
    }
    for (int i = 0; i < n; ++i) line[size_t(i) * size_t(stride)] = scratch[size_t(i)];
}

}  // namespace

// Three box passes come close to a Gaussian with a standard deviation of sqrt(radius * (radius +
// 1)), about 4.5 for radius 4. Rows use stride 1 and columns a stride of one canvas width.
void blur(Canvas& canvas, int radius) {
    if (radius <= 0 || canvas.pixels.empty()) return;
    std::vector<Colour> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < canvas.height; ++y) box_pass(&canvas.at(0, y), canvas.width, 1, radius, scratch);
        for (int x = 0; x < canvas.width; ++x) box_pass(&canvas.at(x, 0), canvas.height, canvas.width, radius, scratch);
    }
}

void add_canvas(Canvas& dst, const Canvas& src, float scale) {
    // Pixels are paired by index, so the rows line up only when both widths match; the minimum
    // just keeps the loop in bounds.
    size_t n = std::min(dst.pixels.size(), src.pixels.size());
    for (size_t i = 0; i < n; ++i) dst.pixels[i] += src.pixels[i] * scale;
}

void bloom(Canvas& canvas, float threshold, int radius, float strength) {
    Canvas bright(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        // The threshold applies per channel, so the halo is more saturated than its source: (1.5,
        // 0.6, 0.2) at 0.8 leaves (0.7, 0, 0).
        bright.pixels[i] = {std::max(0.0f, c.r - threshold), std::max(0.0f, c.g - threshold),
                            std::max(0.0f, c.b - threshold)};
    }
    blur(bright, radius);
    add_canvas(canvas, bright, strength);
}

void mirror_horizontal(Canvas& canvas) {
    for (int y = 0; y < canvas.height; ++y)
        std::reverse(canvas.pixels.begin() + std::ptrdiff_t(y) * canvas.width,
                     canvas.pixels.begin() + std::ptrdiff_t(y + 1) * canvas.width);
}

Canvas downsample(const Canvas& canvas, int factor) {
    // Integer division drops leftover columns and rows: width 10 by factor 3 gives 3, and column 9
    // is not read.
    Canvas out(canvas.width / factor, canvas.height / factor);
    float inv = 1.0f / float(factor * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Colour sum{};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) sum += canvas.at(x * factor + i, y * factor + j);
            out.at(x, y) = sum * inv;
        }
    return out;
}

namespace {

float roll_off(float v) {
    // Linear up to the knee, then an exponential approach to 1.
    constexpr float KNEE = 0.8f;
    if (v <= KNEE) return v < 0.0f ? 0.0f : v;
    // The curve leaves the knee with slope 1, so no band shows at the join. An input of 1 gives
    // about 0.926, or 236 as a byte, and the result cannot pass 1 and wrap in uint8_t.
    return KNEE + (1.0f - KNEE) * (1.0f - std::exp(-(v - KNEE) / (1.0f - KNEE)));
}

}  // namespace

void canvas_to_rgb(const Canvas& canvas, std::vector<uint8_t>& rgb, Tone tone) {
    rgb.resize(canvas.pixels.size() * 3);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        Colour c = canvas.pixels[i];
        if (tone == Tone::Paper) {
            rgb[i * 3 + 0] = uint8_t(std::lround(clamp01(c.r) * 255.0f));
            rgb[i * 3 + 1] = uint8_t(std::lround(clamp01(c.g) * 255.0f));
            rgb[i * 3 + 2] = uint8_t(std::lround(clamp01(c.b) * 255.0f));
            continue;
        }
        float peak = std::max(c.r, std::max(c.g, c.b));
        // The spill must come before the roll-off, which would flatten the excess it is measured
        // from. Pure red at 2 gets a spill of 0.35 and ends as (255, 89, 89).
        if (peak > 1.0f) {
            float spill = (peak - 1.0f) * 0.35f;
            c = c + Colour{spill, spill, spill};
        }
        rgb[i * 3 + 0] = uint8_t(std::lround(roll_off(c.r) * 255.0f));
        rgb[i * 3 + 1] = uint8_t(std::lround(roll_off(c.g) * 255.0f));
        rgb[i * 3 + 2] = uint8_t(std::lround(roll_off(c.b) * 255.0f));
    }
}
