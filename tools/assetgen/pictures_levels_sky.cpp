// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_levels_sky.cpp: level backgrounds of open space and night skies:
// nebulae, a planet, a galaxy, aurora, a neon horizon, a city at night, storms.
#include "assetgen/picture_levels.h"

// Seven painters each build a whole background from the style's dark, mid and bright colours, with
// the seed and variant choosing the layout. Each starts with shade_pixels, which asks a lambda for
// the colour at a relative position whose y grows downwards, then layers stars, shapes, lines or
// glows on that base. Bloom and then vignette come last, so they act on the finished scene. Small
// offsets added to the seed give the noise fields different patterns. Sizes given in pixels are
// multiplied by the frame's k or scale so the layout follows the canvas size.
void paint_nebula(Canvas& canvas, const LevelStyle& s) {
    const float zoom = s.variant == 0 ? 2.0f : 3.1f;
    shade_pixels(canvas, [&](Vec2 q) {
        Vec2 p = q * zoom;
        // Two low-detail noise fields bend the coordinates of the main field below. This warping
        // turns round noise blobs into curling filaments.
        float wx = fbm(p.x + 3.1f, p.y - 1.7f, s.seed, 4), wy = fbm(p.x - 5.2f, p.y + 2.9f, s.seed + 1, 4);
        float n = fbm(p.x + 1.6f * wx, p.y + 1.6f * wy, s.seed + 2, 6);
        float t = clamp01(n * 1.1f + 0.55f);
        // Squaring density in the colour below leaves broad areas nearly black. For n = 0, t is
        // 0.55, density about 0.29, and the colour is scaled by about 0.14.
        float density = smoothstep(0.3f, 1.0f, t);
        Colour stops[3] = {s.dark * 2.0f, s.mid, s.bright};
        Colour c = palette(stops, 3, t * 1.2f - 0.15f) * (density * density * 1.6f);
        // A second gas of the other colour drifts through the first.
        float m = clamp01(fbm(p.x * 0.7f - 4.0f, p.y * 0.7f + 8.0f, s.seed + 5, 4) * 1.1f + 0.45f);
        c += s.mid * (0.45f * smoothstep(0.5f, 0.95f, m) * (0.5f + 0.5f * std::fabs(wx)));
        // The absolute value is near zero wherever the noise changes sign, which traces thin
        // winding dust lanes. They keep 30% of the light, so they darken the gas without cutting
        // it to black.
        float dust = smoothstep(0.05f, 0.5f, std::fabs(fbm(p.x * 2.1f, p.y * 2.1f, s.seed + 3, 5)));
        return c * (0.3f + 0.7f * dust);
    });
    add_stars(canvas, s.seed, 700, 0.9f);
    // The added 1 keeps this integer argument at 1 or more when a small canvas makes the scaled
    // value round down to 0.
    bloom(canvas, 0.45f, int(6 * frame_of(canvas).k) + 1, 0.5f);
    vignette(canvas, 0.5f);
}

void paint_planet(Canvas& canvas, const LevelStyle& s) {
    const bool ringed = s.variant == 0;
    const Vec2 centre = ringed ? Vec2{0.28f, 0.12f} : Vec2{-0.42f, 0.42f};
    const float radius = ringed ? 0.3f : 0.55f;
    const Vec2 light = {-0.75f, -0.55f};
    const float tilt = -0.35f;
    shade_pixels(canvas, [&](Vec2 q) {
        Colour c = s.dark * (0.08f * (1.0f - clamp01(length(q - centre) * 0.8f)));
        // Faint background haze.
        float haze = clamp01(fbm(q.x * 1.6f, q.y * 1.6f, s.seed + 9, 4) * 0.8f + 0.3f);
        c += s.mid * (0.06f * haze * haze);
        // From here d is measured in planet radii from the centre, so r2 < 1 means the pixel is on
        // the disc.
        Vec2 d = (q - centre) * (1.0f / radius);
        float r2 = dot(d, d);
        // Ring plane: an ellipse band around the planet, seen tilted.
        Vec2 rd = rotated(d, tilt);
        // Stretching y by 4.2 before taking the length makes circles of ring_r appear as flat
        // ellipses. A point at rd = (0, 0.4) gets ring_r 1.68 and belongs to the ring, although it
        // lies well inside the planet's outline.
        float ring_r = std::sqrt(rd.x * rd.x + (rd.y * 4.2f) * (rd.y * 4.2f));
        float ring = 0.0f;
        if (ringed && ring_r > 1.35f && ring_r < 2.35f) {
            // The product of sines stays within -1 and 1, so bands runs from 0.1 to 1 and the ring
            // opacity cannot turn negative.
            float bands = 0.55f + 0.45f * std::sin(ring_r * 38.0f) * std::sin(ring_r * 11.0f + 1.0f);
            ring = bands * smoothstep(1.35f, 1.45f, ring_r) * (1.0f - smoothstep(2.2f, 2.35f, ring_r));
            if (std::fabs(ring_r - 1.85f) < 0.04f) ring *= 0.1f;   // the gap
        }
        bool ring_in_front = rd.y > 0.0f;
        // The half with positive rd.y passes in front of the planet. The rear half is skipped
        // where the disc covers it but is still drawn outside the disc.
        if (ring > 0.0f && !(r2 < 1.0f && !ring_in_front)) {
            float lit = 0.5f + 0.5f * clamp01(-rd.x * 0.6f + 0.5f);
            c = mix(c, mix(s.mid, s.bright, 0.3f) * (0.75f * lit), ring * 0.85f);
        }
        if (r2 < 1.0f) {
            float z = std::sqrt(1.0f - r2);
            // z is the height of the sphere towards the viewer, and its 0.35 share keeps the
            // centre from going dark. At the centre diffuse is 0.35; at d = (-0.75, -0.55), facing
            // the light, it is about 0.99.
            float diffuse = clamp01(d.x * light.x + d.y * light.y + z * 0.35f);
            float latitude = d.y * 0.9f + d.x * 0.25f;
            // Latitude is scaled far more than d.x, so the noise stretches into cloud bands along
            // the planet, and the small d.x terms keep them from being perfectly straight.
            float bands = fbm(latitude * 9.0f, d.x * 1.2f + latitude * 2.0f, s.seed + 3, 5);
            Colour surface = mix(s.dark * 1.5f, s.mid, clamp01(bands * 1.3f + 0.5f));
            surface = mix(surface, s.bright, smoothstep(0.35f, 0.8f, bands) * 0.5f);
            Colour planet = surface * (diffuse * diffuse * 1.1f + 0.02f);
            // Atmosphere lit along the day side of the limb.
            float rim = std::pow(1.0f - z, 3.0f) * clamp01(diffuse * 2.0f + 0.2f);
            planet += s.bright * (rim * 0.9f);
            // The disc colour replaces c below, which would erase the ring painted earlier, so the
            // front half has to be blended over the planet again here.
            if (ring > 0.0f && ring_in_front) planet = mix(planet, s.mid * 0.7f, ring * 0.8f);
            // The ring's shadow on the planet.
            Vec2 shadow = rotated(d + Vec2{0.12f, 0.05f}, tilt);
            float sr = std::sqrt(shadow.x * shadow.x + (shadow.y * 4.2f) * (shadow.y * 4.2f));
            if (ringed && sr > 1.35f && sr < 2.3f && shadow.y < 0.0f) planet = planet * 0.7f;
            c = planet;
        } else {
            float outside = std::sqrt(r2) - 1.0f;
            // In this branch r2 is at least 1, so dividing by its root is well defined. The result
            // is the cosine-like alignment with the light, raised by 0.3 so the halo reaches a
            // little past the day side.
            float side = clamp01((d.x * light.x + d.y * light.y) / std::sqrt(r2) + 0.3f);
            // Two falloffs make the halo: a bright one that fades within about 1/28 of a radius
            // and a faint one about five times wider.
            c += s.bright * (std::exp(-outside * 28.0f) * 0.7f * side);
            c += s.mid * (std::exp(-outside * 6.0f) * 0.12f * side);
        }
        return c;
    });
    Frame f = frame_of(canvas);
    // The filter keeps stars off the disc and a 5% margin around it, since stars are added after
    // the planet has been shaded.
    add_stars(canvas, s.seed, 900, 0.8f, [&](Vec2 q) { return length(q - centre) > radius * 1.05f; });
    // A small moon.
    Vec2 moon_q = ringed ? Vec2{-0.45f, -0.25f} : Vec2{0.35f, -0.2f};
    Vec2 moon = to_pixels(canvas, f, moon_q);
    float moon_r = (ringed ? 0.035f : 0.06f) * f.scale;
    paint_shape(canvas, moon.x - moon_r, moon.y - moon_r, moon.x + moon_r, moon.y + moon_r,
                [&](Vec2 p) { return sd_circle(p, moon, moon_r); },
                [&](Vec2 p, float) {
                    Vec2 d = (p - moon) * (1.0f / moon_r);
                    // Pixels on the softened edge can lie slightly outside the circle, where 1 -
                    // dot(d, d) is negative. The clamp keeps the square root from producing NaN
                    // there.
                    float z = std::sqrt(clamp01(1.0f - dot(d, d)));
                    float lit = clamp01(d.x * light.x + d.y * light.y + z * 0.3f);
                    return mix(s.dark, s.bright, 0.4f) * (lit * 0.9f);
                });
    bloom(canvas, 0.5f, int(5 * f.k) + 1, 0.6f);
    vignette(canvas, 0.4f);
}

void paint_galaxy(Canvas& canvas, const LevelStyle& s) {
    const float tilt = s.variant == 0 ? 0.55f : 0.9f;
    const float turn = s.variant == 0 ? 0.4f : -0.9f;
    const int arms = s.variant == 0 ? 2 : 3;
    shade_pixels(canvas, [&](Vec2 q) {
        Vec2 p = rotated(q, turn);
        // Dividing y by a tilt below 1 makes distances grow faster vertically, so the round disc
        // appears squashed as if seen at an angle. A smaller tilt gives a flatter galaxy.
        p.y /= tilt;
        // The small offset keeps log(r) finite at the exact centre.
        float r = length(p) + 1e-4f;
        float a = std::atan2(p.y, p.x);
        // Crests follow a logarithmic spiral: the angle of an arm grows by 2 ln(r), about 1.39
        // radians for each doubling of the radius. The arm count must be a whole number, or the
        // cosine would show a seam where atan2 jumps between -pi and pi.
        float spiral = std::cos(float(arms) * (a - std::log(r) * 2.0f));
        float arm = std::pow(0.5f + 0.5f * spiral, 3.0f);
        float n = fbm(p.x * 6.0f, p.y * 6.0f, s.seed, 5);
        float disc = std::exp(-r / 0.34f);
        float density = disc * (0.2f + 1.3f * arm * (0.6f + 0.5f * n));
        // The 0.9 phase shift places the dust lanes beside the arms instead of on their crests,
        // and the sixth power makes them narrower than the arms.
        float dust = smoothstep(0.0f, 0.5f, std::pow(0.5f + 0.5f * std::cos(float(arms) * (a - std::log(r) * 2.0f) + 0.9f), 6.0f) * (0.5f + n));
        // The last factor is near 0 at the centre, so dust leaves the core bright and takes full
        // effect a few times 0.05 further out.
        density *= 1.0f - 0.6f * dust * (1.0f - std::exp(-r / 0.05f));
        Colour stops[3] = {s.dark, s.mid, s.bright};
        Colour c = palette(stops, 3, clamp01(density * 1.4f)) * (density * 2.2f);
        c += mix(s.bright, hex_colour(0xFFF0D8), 0.6f) * (std::exp(-r / 0.035f) * 1.3f);
        return c;
    });
    add_stars(canvas, s.seed + 1, 450, 0.6f);
    bloom(canvas, 0.5f, int(7 * frame_of(canvas).k) + 1, 0.5f);
    vignette(canvas, 0.45f);
}

void paint_aurora(Canvas& canvas, const LevelStyle& s) {
    const float lake = s.variant == 0 ? 0.24f : 0.33f;
    // The lake reflection and the star filter call this same function, so the mountains, their
    // mirror image and the cut-off for stars agree. Smaller y is higher, so the noise is
    // subtracted to raise the peaks.
    auto ridge_at = [&](float x) { return lake - 0.025f - 0.2f * ridged(x * 1.7f + 3.0f, 0.4f, s.seed + 8, 5); };
    auto sky = [&](Vec2 q) {
        float sky_t = clamp01((q.y + 0.5f) / (lake + 0.5f));
        Colour c = mix(s.dark * 0.15f, s.dark * 0.6f, sky_t * sky_t);
        // Curtains: wavy bands whose rays stream upwards.
        for (int layer = 0; layer < 2; ++layer) {
            uint32_t seed = s.seed + uint32_t(layer) * 31u;
            float base = lake - 0.26f - 0.14f * float(layer) + 0.12f * fbm(q.x * 1.3f + float(layer) * 4.0f, 0.5f, seed, 3);
            float fold = 0.06f * fbm(q.x * 4.0f, q.y * 0.5f, seed + 2, 3);
            float dy = q.y - (base + fold);
            // The curtain has a sharp lower hem and a long upward tail. In layer 0, a point 0.1
            // above the hem keeps exp(-0.5), about 0.61, while a point 0.1 below keeps about
            // 0.001.
            float body = dy < 0.0f ? std::exp(dy / (0.2f - 0.05f * float(layer))) : std::exp(-dy / 0.015f);
            // The noise varies quickly along x and slowly along y, which draws near-vertical rays.
            // Adding fold to the x coordinate makes the rays bend with the curtain.
            float rays = 0.45f + 0.55f * (0.5f + 0.5f * fbm(q.x * 38.0f + fold * 30.0f, q.y * 1.5f, seed + 4, 3));
            rays *= 0.6f + 0.4f * (0.5f + 0.5f * fbm(q.x * 3.0f, 1.0f, seed + 6, 2));
            float top = clamp01(-dy / 0.25f);
            Colour tint = mix(s.mid, s.bright, top);
            c += tint * (body * rays * (layer == 0 ? 0.85f : 0.5f));
        }
        return c;
    };
    // Callers pass a point below the ridge line, so below is positive and both exponentials decay
    // down the slope. Called above the ridge, they would grow instead.
    auto mountain = [&](Vec2 q, float ridge) {
        // Slopes lit from above by the aurora, snow streaks in the gullies.
        float below = q.y - ridge;
        float texture = ridged(q.x * 14.0f, q.y * 9.0f, s.seed + 12, 4);
        float lit = std::exp(-below / 0.06f) * (0.35f + 0.65f * texture);
        return s.dark * 0.08f + mix(s.mid, s.bright, 0.2f) * (0.3f * lit) + s.mid * (0.35f * std::exp(-below / 0.004f));
    };
    shade_pixels(canvas, [&](Vec2 q) {
        if (q.y < lake) {
            float ridge = ridge_at(q.x);
            return q.y > ridge ? mountain(q, ridge) : sky(q);
        }
        // The lake mirrors sky and mountains, broken by slow ripples.
        float depth = q.y - lake;
        // The noise coordinate rises steeply near the shore and levels off towards 90: it is 45 at
        // depth 0.03 and about 80 at depth 0.25. Ripples are therefore packed tightly at the far
        // shore and widen towards the viewer.
        float wobble = 0.006f * gradient_noise(q.x * 9.0f, depth * 90.0f / (depth + 0.03f), s.seed + 10);
        // Reflection about the shoreline: with lake at 0.24, a pixel at y = 0.34 samples the scene
        // at y = 0.14.
        Vec2 m{q.x + wobble, 2.0f * lake - q.y};
        float ridge = ridge_at(m.x);
        Colour mirrored = m.y > ridge ? mountain(m, ridge) : sky(m);
        float streak = 0.75f + 0.25f * std::sin(depth * 900.0f / (depth * 8.0f + 1.0f) + fbm(q.x * 6.0f, depth * 40.0f, s.seed + 11, 2) * 4.0f);
        return s.dark * 0.04f + mirrored * (0.6f * streak * std::exp(-depth / 0.35f));
    });
    Frame f = frame_of(canvas);
    // The ridge test with its 0.02 margin keeps stars off the mountains and also off the water
    // below them.
    add_stars(canvas, s.seed, 350, 0.6f, [&](Vec2 q) { return q.y < ridge_at(q.x) - 0.02f; });
    bloom(canvas, 0.4f, int(5 * f.k) + 1, 0.5f);
    vignette(canvas, 0.35f);
}

void paint_horizon_grid(Canvas& canvas, const LevelStyle& s) {
    const float horizon = 0.06f;
    const float sun_r = s.variant == 0 ? 0.24f : 0.16f;
    const Vec2 sun = {s.variant == 0 ? 0.0f : 0.32f, horizon - 0.08f};
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        Colour c;
        if (q.y < horizon) {
            float t = clamp01((q.y + 0.5f) / (horizon + 0.5f));
            c = mix(s.dark * 0.1f, mix(s.dark, s.mid, 0.5f) * 0.8f, std::pow(t, 3.0f));
            // The sun, cut by bands in its lower half.
            float d = length(q - sun);
            if (d < sun_r) {
                float v = (q.y - (sun.y - sun_r)) / (2.0f * sun_r);
                Colour sc = mix(s.bright, s.mid, v) * 0.85f;
                float band_top = sun.y - sun_r * 0.45f;
                float u = (q.y - band_top) / (horizon - band_top);   // 0..1 down to the horizon
                float stripe = (q.y - band_top) / ((horizon - band_top) * 0.2f);
                // Five stripes fit between band_top and the horizon, and the cut share of each
                // grows from 0.1 to 0.6 on the way down. In a gap c keeps the sky colour, so the
                // sun seems sliced.
                bool gap = u > 0.0f && stripe - std::floor(stripe) < 0.1f + 0.5f * u;
                if (!gap) c = sc;
            }
            c += s.mid * (0.25f * std::exp(-std::max(0.0f, d - sun_r) / 0.05f));
            // Mountains drawn as dark shapes with a lit edge.
            float ridge = horizon - 0.02f - 0.16f * ridged(q.x * 1.4f + 7.0f, 0.3f, s.seed, 4) * smoothstep(0.05f, 0.6f, std::fabs(q.x - sun.x));
            if (q.y > ridge) {
                float edge = std::exp(-(q.y - ridge) / (2.0f * f.px));
                c = s.dark * 0.12f + s.bright * (0.8f * edge);
                float contour = std::fabs(std::sin((q.y - ridge) * 160.0f + q.x * 10.0f));
                c += s.mid * (0.08f * smoothstep(0.92f, 1.0f, contour));
            }
        } else {
            // The floor grid in perspective.
            float h = q.y - horizon;
            // Depth is the eye height 0.12 divided by the distance below the horizon: h = 0.12
            // gives depth 1 and h = 0.03 gives depth 4.
            float z = 0.12f / h;                         // depth
            float wx = q.x * z * 12.0f, wz = z * 12.0f;  // floor position in grid squares
            float step_x = z * 12.0f * f.px;             // grid squares per pixel across
            // This is the slope of 0.12 / h, which equals z * z / 0.12, times the pixel size. It
            // grows with the square of depth, so cross lines crowd together sooner than the lines
            // running away.
            float step_z = z * z / 0.12f * 12.0f * f.px; // and in depth
            float gx = std::fabs(wx - std::round(wx)), gz = std::fabs(wz - std::round(wz));
            // The line width follows the grid squares covered by one pixel, so lines keep a
            // roughly constant width on screen at all depths.
            float lx = std::exp(-gx * gx / (step_x * step_x * 1.2f));
            float lz = std::exp(-gz * gz / (step_z * step_z * 1.2f + 1e-9f));
            // Far away the lines merge into a haze instead of flickering.
            lx += (0.25f - lx) * clamp01(step_x * 2.0f);
            lz += (0.25f - lz) * clamp01(step_z * 2.0f);
            float fog = std::exp(-z * 0.25f);
            c = s.dark * 0.06f + s.mid * ((lx + lz) * 0.9f * fog) + s.bright * ((lx * lz) * 0.5f * fog);
            c += s.mid * (0.3f * std::exp(-h / 0.02f));
        }
        return c;
    });
    add_stars(canvas, s.seed + 3, 300, 0.6f, [&](Vec2 q) { return q.y < horizon - 0.2f && length(q - sun) > sun_r * 1.2f; });
    if (s.variant == 1) {
        // Glass pyramids standing on the grid. The eye is 0.12 above the floor; a grid square is
        // 1/12 wide, so a point (x, height, depth) in squares lands at
        // (x / depth, horizon + (1.44 - height) / depth) in relative coordinates.
        struct Pyramid { float x, depth, half, height; };
        // Heights above 1.44 rise over the horizon. The first apex, at x = -7, height 3.4 and
        // depth 16, lands at x = -0.4375 and y = 0.06 - 0.1225 = -0.0625.
        const Pyramid pyramids[] = {{-7.0f, 16.0f, 2.0f, 3.4f}, {-17.0f, 30.0f, 3.0f, 4.8f}, {4.5f, 12.0f, 1.3f, 2.1f}};
        for (const Pyramid& p : pyramids) {
            auto at = [&](float x, float height, float depth) {
                return to_pixels(canvas, f, {x / depth, horizon + (1.44f - height) / depth});
            };
            // The base corners run near left, near right, far right, far left. The face and edge
            // loops join each corner to the next, so this order must stay a closed loop.
            Vec2 apex = at(p.x, p.height, p.depth);
            Vec2 base[4] = {at(p.x - p.half, 0.0f, p.depth - p.half), at(p.x + p.half, 0.0f, p.depth - p.half),
                            at(p.x + p.half, 0.0f, p.depth + p.half), at(p.x - p.half, 0.0f, p.depth + p.half)};
            float near = clamp01(14.0f / p.depth);
            Colour edge = mix(s.mid, s.bright, near) * (0.5f + 0.5f * near);
            // Faces first, faintly lit glass, then the edges.
            for (int i = 0; i < 4; ++i) {
                Vec2 a = base[i], b = base[(i + 1) % 4];
                // Face 0 is the front and face 3 the left side; the other two stay dimmest. The
                // faces are blended by addition, so the rear ones show through and need no sorting
                // by depth.
                float lit = i == 0 ? 0.16f : (i == 3 ? 0.1f : 0.05f);
                paint_shape(canvas, std::min(std::min(a.x, b.x), apex.x), std::min(std::min(a.y, b.y), apex.y),
                            std::max(std::max(a.x, b.x), apex.x), std::max(std::max(a.y, b.y), apex.y),
                            [&](Vec2 q) { return sd_triangle(q, a, b, apex); },
                            [&](Vec2, float) { return s.mid * lit; }, Blend::Add);
            }
            for (int i = 0; i < 4; ++i) {
                add_line(canvas, base[i], base[(i + 1) % 4], 1.2f * f.k, edge * 0.8f, 3.0f * f.k, edge * 0.2f);
                add_line(canvas, base[i], apex, 1.2f * f.k, edge * 0.8f, 3.0f * f.k, edge * 0.2f);
            }
            add_glow(canvas, apex, 3.0f * f.k, s.bright * 0.8f);
        }
    }
    bloom(canvas, 0.45f, int(6 * f.k) + 1, 0.55f);
    vignette(canvas, 0.3f);
}

void paint_city(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    const float water = s.variant == 0 ? 0.28f : 0.5f;   // variant 1 has no water
    shade_pixels(canvas, [&](Vec2 q) {
        float t = clamp01((q.y + 0.5f) / 0.9f);
        return mix(s.dark * 0.1f, mix(s.dark, s.mid, 0.35f) * 0.45f, t * t);
    });
    Vec2 moon = to_pixels(canvas, f, {s.variant == 0 ? -0.5f : 0.45f, -0.3f});
    add_glow(canvas, moon, 0.05f * f.scale, s.bright * 0.25f);
    paint_shape(canvas, moon.x - 40 * f.k, moon.y - 40 * f.k, moon.x + 40 * f.k, moon.y + 40 * f.k,
                [&](Vec2 p) { return sd_circle(p, moon, 0.035f * f.scale); },
                [&](Vec2, float) { return mix(s.bright, hex_colour(0xFFFFFF), 0.5f) * 0.8f; });
    add_stars(canvas, s.seed, 250, 0.5f, [&](Vec2 q) { return q.y < -0.15f; });
    // One random stream serves all the towers, so adding, removing or moving a draw changes every
    // tower that follows for the same seed.
    PictureRandom random(s.seed);
    float ground = to_pixels(canvas, f, {0.0f, water}).y;
    // Three rows of towers, far to near: the far ones pale and hazy, the near ones dark with lit windows.
    for (int layer = 0; layer < 3; ++layer) {
        float x = -random.range(0.0f, 30.0f) * f.k;
        float shade = 0.35f - 0.14f * float(layer);
        // A tower is at least 28 units wide and the gap is at worst -6, so x moves forward on each
        // pass and the row reaches the right edge.
        while (x < float(canvas.width)) {
            float w = random.range(28.0f, 70.0f) * f.k * (1.0f + 0.3f * float(layer));
            // Nearer rows are lower so the far ones show above them. As a share of the frame
            // scale, row 0 runs from 0.12 to 0.42 and row 2 from about 0.13 to 0.30, before the
            // occasional 1.5 stretch.
            float h = random.range(0.12f, 0.42f) * f.scale * (1.0f - 0.22f * float(layer)) + float(layer) * 0.03f * f.scale;
            if (random.uniform() < 0.12f) h *= 1.5f;
            float top = ground - h;
            Colour body = mix(s.dark * 2.5f, s.mid, 0.12f + 0.1f * float(2 - layer)) * shade;
            Colour rim = mix(s.mid, s.bright, 0.5f) * (0.25f + 0.1f * float(layer));
            paint_shape(canvas, x, top, x + w, ground, [&](Vec2 p) { return sd_box(p, {x + w * 0.5f, (top + ground) * 0.5f}, w * 0.5f, (ground - top) * 0.5f, 0.0f); },
                        [&](Vec2 p, float d) {
                            // d is negative inside the shape, so edge is 1 at the outline and dies
                            // off within a few pixels inward. Multiplied by fade, the rim light
                            // stays near the roof.
                            float edge = std::exp(d / (1.2f * f.k));
                            float fade = std::exp(-(p.y - top) / (0.15f * f.scale));
                            return body * (0.6f + 0.4f * fade) + rim * (edge * fade);
                        });
            // Windows.
            float cell = (4.0f + 2.0f * float(layer)) * f.k;
            // A single draw seeds all windows of a tower. The window pattern then comes from
            // hashing positions, so the number of windows does not disturb the random stream for
            // later towers.
            uint32_t wseed = random.next();
            for (float wy = top + cell; wy < ground - cell; wy += cell * 1.6f)
                for (float wx = x + cell * 0.6f; wx < x + w - cell; wx += cell * 1.4f) {
                    uint32_t h2 = lattice_hash(int(wx), int(wy), wseed);
                    // The low byte decides whether a window is lit: 71 of 256 values pass, about
                    // 28%. Bit 8 picks the colour and the next six bits add up to 0.315 of
                    // brightness, so the three choices use separate bits.
                    if ((h2 & 255u) > 70u) continue;
                    Colour lit = (h2 & 256u) ? s.bright : mix(s.mid, hex_colour(0xFFD9A0), 0.5f);
                    lit = lit * (0.25f + 0.25f * float(layer) + float((h2 >> 9) & 63u) / 200.0f);
                    paint_shape(canvas, wx, wy, wx + cell * 0.7f, wy + cell * 0.9f,
                                [&](Vec2 p) { return sd_box(p, {wx + cell * 0.35f, wy + cell * 0.45f}, cell * 0.35f, cell * 0.45f, 0.0f); },
                                [&](Vec2, float) { return lit; }, Blend::Add);
                }
            // A neon sign or a roof light now and then.
            if (layer == 2 && random.uniform() < 0.35f) {
                float sy = top + random.range(0.1f, 0.5f) * (ground - top);
                Colour neon = random.uniform() < 0.5f ? s.mid : s.bright;
                add_line(canvas, {x + w * 0.2f, sy}, {x + w * 0.8f, sy}, 1.5f * f.k, neon * 0.9f, 4.0f * f.k, neon * 0.35f);
            }
            if (random.uniform() < 0.4f) add_glow(canvas, {x + w * 0.5f, top - 2.0f * f.k}, 2.0f * f.k, hex_colour(0xFF4040) * 0.8f);
            x += w + random.range(-6.0f, 10.0f) * f.k;
        }
    }
    if (s.variant == 0) {
        // The water mirrors the skyline, broken up by ripples.
        int g = int(ground);
        // Rows from g down are written while the reads come from rows above g, so the copy works
        // in place without reading its own output. It has to run after the towers and before
        // bloom. With g = 700, row 710 reads row 689.
        for (int y = g; y < canvas.height; ++y) {
            float depth = float(y - g);
            int src_y = g - 1 - int(depth);
            for (int x = 0; x < canvas.width; ++x) {
                float wobble = 3.0f * f.k * gradient_noise(float(x) * 0.02f / f.k, float(y) * 0.12f / f.k, s.seed + 50);
                // The ripple shift can point past either side, so the column is clamped to the
                // canvas. Rows that would lie above the top use a default colour instead.
                int sx = std::min(canvas.width - 1, std::max(0, x + int(wobble)));
                Colour src = src_y >= 0 ? canvas.at(sx, src_y) : Colour{};
                float fade = 0.5f * std::exp(-depth / (0.25f * f.scale));
                canvas.at(x, y) = s.dark * 0.05f + src * fade;
            }
        }
    }
    bloom(canvas, 0.35f, int(4 * f.k) + 1, 0.7f);
    vignette(canvas, 0.35f);
}

void paint_storm(Canvas& canvas, const LevelStyle& s) {
    Frame f = frame_of(canvas);
    shade_pixels(canvas, [&](Vec2 q) {
        float n = fbm(q.x * 2.5f, q.y * 4.0f, s.seed, 6);
        float billow = clamp01(n * 0.9f + 0.45f);
        float t = clamp01(0.5f - q.y);
        return mix(s.dark * 0.1f, mix(s.dark, s.mid, 0.3f) * 0.6f, billow * billow) * (0.4f + 0.6f * t);
    });
    PictureRandom random(s.seed + 4);
    int bolts = s.variant == 0 ? 3 : 5;
    struct Segment { Vec2 a, b; float w; };
    std::vector<Segment> segments;
    // Bolts by midpoint displacement; branches split off at random and die out thinner.
    std::vector<Segment> work;
    for (int i = 0; i < bolts; ++i) {
        float top_x = random.range(-0.7f, 0.7f);
        // Bolts begin slightly above the top edge at -0.5, so their starting points stay out of
        // view.
        Vec2 a = to_pixels(canvas, f, {top_x, -0.55f});
        Vec2 b = to_pixels(canvas, f, {top_x + random.range(-0.3f, 0.3f), random.range(0.1f, 0.55f)});
        work.push_back({a, b, (i == 0 ? 2.4f : 1.4f) * f.k});
    }
    // An explicit stack replaces recursion. The order of the pushes decides which piece draws its
    // random numbers next, so reordering them changes the shape of the bolts.
    while (!work.empty()) {
        Segment seg = work.back();
        work.pop_back();
        Vec2 d = seg.b - seg.a;
        float len = length(d);
        // Short pieces are finished here, which also catches zero length before the division by
        // len below. A split moves the midpoint by at most 0.22 of the length, so each half is at
        // most about 0.55 as long and the loop ends.
        if (len < 6.0f * f.k) {
            segments.push_back(seg);
            continue;
        }
        Vec2 normal{-d.y / len, d.x / len};
        Vec2 mid = (seg.a + seg.b) * 0.5f + normal * (random.range(-0.22f, 0.22f) * len);
        work.push_back({seg.a, mid, seg.w});
        work.push_back({mid, seg.b, seg.w});
        // Each branch has 0.55 of its parent's width and must exceed 0.5 to branch again. The main
        // bolt goes 2.4, 1.32, 0.73, 0.40, so it allows three generations; the 1.4 bolts allow
        // two.
        if (seg.w > 0.5f * f.k && len > 30.0f * f.k && random.uniform() < 0.3f) {
            Vec2 dir = rotated(d * (1.0f / len), random.range(-0.9f, 0.9f));
            work.push_back({mid, mid + dir * (len * random.range(0.4f, 0.8f)), seg.w * 0.55f});
        }
    }
    // Glows are wide compared with the segments and overlap heavily, so every sixth segment with a
    // very weak colour is enough to build a smooth halo along the bolt.
    for (size_t i = 0; i < segments.size(); i += 6) add_glow(canvas, segments[i].a, 45.0f * f.k, s.mid * 0.012f);
    for (const Segment& seg : segments) {
        add_line(canvas, seg.a, seg.b, seg.w, mix(s.bright, hex_colour(0xFFFFFF), 0.5f) * 1.2f, seg.w * 2.5f, s.mid * 0.35f);
    }
    // Clouds lit from inside around the bolts' roots.
    for (int i = 0; i < 6; ++i) {
        Vec2 p = to_pixels(canvas, f, {random.range(-0.7f, 0.7f), random.range(-0.5f, -0.2f)});
        add_glow(canvas, p, random.range(40.0f, 90.0f) * f.k, s.mid * 0.08f);
    }
    bloom(canvas, 0.4f, int(6 * f.k) + 1, 0.6f);
    vignette(canvas, 0.4f);
}
