// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/level_scenes.cpp: the eight level scenes behind the board. Every cube goes through
// draw_cube (edge = twice the half edge the scenes think in) inside one cube batch per scene. Angles for glRotatef are degrees; every other sine takes radians, and the
// sine of an integer counter is used as a cheap pseudo-random source.
#include "gfx/level_scenes.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

#include "audio/game_audio.h"
#include "game/game_state.h"
#include "gfx/meshes.h"
#include "base/screen_state.h"

LevelScene drawn_level_scene = SCENE_FRACTAL;
uint32_t scene_cube_count = 0;

namespace {

using std::fabs;
using std::sin;
using std::cos;

inline float f(double v) { return static_cast<float>(v); }

// Every scene cube: the one cube layout, counted for the benchmark.
inline void scene_cube(double half_edge) {
    ++scene_cube_count;
    draw_cube(f(2.0 * half_edge));
}

void push_projection(double fovy, double z_near, double z_far) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fovy, 1.3333, z_near, z_far);
    glMatrixMode(GL_MODELVIEW);
}

void pop_projection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// q runs from -1 to 1 and wraps; the first 600 cubes of a stream take its fifth power, which
// crowds them near the middle.
double stream_position(double q, int32_t i) {
    q = q - 2.0 * std::trunc(q / 2.0) - 1.0;
    if (i < 600) q = q * q * q * q * q;
    return q;
}

// The spectrum peak under a sponge coordinate: 255 + trunc(255 v); |v| < 1 keeps it in 1..509.
inline float sponge_peak(double v) {
    return spectrum_peaks[255 + static_cast<int32_t>(255.0 * v)];
}

void draw_fractal(double t) {
    const double p0 = spectrum_peaks[0];
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, f(cos(0.000016 * t) - 6.0));
    glScalef(f(p0 + 0.5 * sin(0.000027 * t) + 3.0), f(p0 + 2.5), f(p0 + 2.5));
    glRotatef(f(25.0 * cos(0.00013 * t) + 60.0 * sin(0.00003 * t) + 20.0 * spectrum_peaks[8] +
                30.0 * spectrum_peaks[16]),
              f(0.15 * sin(0.0001 * t)), f(0.15 * sin(0.00012 * t)), f(0.15 * sin(0.00011 * t)));
    draw_sponge(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, SPONGE_DEPTH, SPONGE_SEED);
}

void draw_stream(double t) {
    const double p0 = spectrum_peaks[0];
    const double spin = 22.0 * sin(0.00014 * t);
    int32_t b = 0, u = 0, o = 0, k = 0, w = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        glLoadIdentity();
        glTranslatef(0.0f, f(0.5 * sin(b)), -7.0f);
        glRotatef(f(720.0 * sin(sin(u) + 0.0000214 * t) + spin), 1.0f,
                  f(0.125 * sin(sin(o) + 0.00014 * t)), f(0.05 * sin(sin(b) + 0.00011 * t)));
        const double q = stream_position(0.000123 * t + 2.0 + sin(u), i);
        glTranslatef(f(6.0 * q), f(0.5 * sin(k)), f(0.5 * sin(w)));
        scene_cube(0.5 * (0.125 * fabs(sin(0.0003 * t + 10.0 * p0 + 0.05 * i)) + 0.05));
        b += 40;
        u += 100;
        o += 510;
        k += 339;
        w += 211;
    }
}

// A solid ball of radius 10 cells with a sparse halo of cells outside it.
void draw_ball(double t) {
    const double p0 = spectrum_peaks[0];
    const double v = 0.1 * p0 + 0.2 * sin(0.000114 * t) + 0.9;
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -4.0f);
    glScalef(f(v), f(0.75 * v), f(v));
    glRotatef(f(720.0 * sin(0.0000214 * t) + 22.0 * sin(0.00014 * t)), f(0.125 * sin(0.00014 * t)),
              1.0f, f(0.05 * sin(0.00011 * t)));
    const double phase = 0.0003 * t + 10.0 * p0;
    for (int32_t i = -10; i <= 10; ++i) {
        for (int32_t j = -10; j <= 10; ++j) {
            for (int32_t k = -10; k <= 10; ++k) {
                const int32_t r2 = i * i + j * j + k * k;
                const int32_t y = i * j * k;
                if (r2 > 100 && (y & 0x13) != 0x13) continue;
                glPushMatrix();
                glTranslatef(f(0.15 * (sin(25.23 * k + 10.33 * i + 20.13 * j) + i)),
                             f(0.15 * (sin(15.23 * k + 12.33 * i + 28.13 * j) + j)),
                             f(0.15 * (sin(26.23 * k + 19.33 * i + 11.13 * j) + k)));
                glRotatef(static_cast<float>(y), static_cast<float>(i), static_cast<float>(j),
                          static_cast<float>(k));
                const double core = 0.00002 * (1000 - r2);
                scene_cube(0.5 * (core * core + 0.05 * fabs(sin(phase + 0.05 * r2)) + 0.001));
                glPopMatrix();
            }
        }
    }
}

// Two layers of rows that travel towards the viewer and wrap every 11 units.
void draw_waves(double t) {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -26.0f);
    glRotatef(f(10.0 * sin(0.00003 * t) + 5.0 * cos(0.00013 * t)), f(0.02 * sin(0.0001 * t)),
              f(0.02 * sin(0.00012 * t)), 1.0f);
    glScalef(1.5f, 1.125f, 2.125f);
    const double spread = (0.05 * sin(0.002 * t) + 1.05) * 0.275;
    for (int32_t e = -1; e <= 1; e += 2) {
        for (int32_t i = -20; i <= 19; ++i) {
            const double a = 1.0 + 0.000002 * (160000.0 - double(i) * i * i * i);
            for (int32_t j = 0; j <= 39; ++j) {
                glPushMatrix();
                glTranslatef(f(spread * i + sin(20.13 * j + 10.33 * i)),
                             f((0.2 * sin(j ^ i) + e) * a),
                             f(std::fmod(0.001 * t + 0.275 * j, 11.0)));
                // 20 + i + j stays within 0..58.
                scene_cube(0.5 * (0.1 * fabs(sin(0.0003 * t + 0.05 * i * j +
                                                 10.0 * spectrum_peaks[20 + i + j])) +
                                  0.01));
                glPopMatrix();
            }
        }
    }
}

// Three crossed planes, each two layers of 20 x 20 cubes.
void draw_planes(double t) {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -7.0f);
    glScalef(1.125f, 1.125f, 1.125f);
    glRotatef(f(120.0 * sin(0.00003 * t) + 50.0 * cos(0.00013 * t)), f(0.2 * sin(0.0001 * t)),
              f(0.2 * sin(0.00012 * t)), f(0.2 * sin(0.00011 * t)));
    for (int32_t o = 0; o < 3; ++o) {
        glPushMatrix();
        if (o == 1) glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        if (o == 2) glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        for (int32_t e = -1; e <= 1; e += 2) {
            for (int32_t r = -10; r <= 9; ++r) {
                for (int32_t j = -10; j <= 9; ++j) {
                    glPushMatrix();
                    glTranslatef(f(0.175 * r), f(0.175 * j), static_cast<float>(e));
                    // 20 + r + j stays within 0..38.
                    scene_cube(0.5 * (0.125 * fabs(sin(0.0003 * t + 0.05 * r * j +
                                                        10.0 * spectrum_peaks[20 + r + j])) +
                                      0.05));
                    glPopMatrix();
                }
            }
        }
        glPopMatrix();
    }
}

void draw_twin_streams(double t) {
    const double p0 = spectrum_peaks[0];
    const double spin = 22.0 * sin(0.00014 * t);
    for (int32_t g = 0; g < 2; ++g) {
        const double x0 = 1.25 - 2.5 * g;
        int32_t n = 0, l = 0, k = 0, w = 0, h = 0;
        for (int32_t i = 0; i < 1000; ++i) {
            glLoadIdentity();
            glTranslatef(f(x0), f(0.5 * sin(n) - 1.0), -4.0f);
            glRotatef(f(720.0 * sin(sin(h) + 0.0000214 * t) + spin),
                      f(0.125 * sin(sin(l) + 0.00014 * t)), f(0.05 * sin(sin(n) + 0.00011 * t)),
                      1.0f);
            const double q = stream_position(0.000123 * t + 2.0 + sin(h), i);
            glTranslatef(f(0.5 * sin(k)), f(0.5 * sin(w)), f(6.0 * q));
            scene_cube(0.5 * (0.025 * fabs(sin(0.0003 * t + 10.0 * p0 + 0.05 * i)) + 0.01));
            n += 40;
            l += 510;
            k += 339;
            w += 211;
            h += 100;
        }
    }
}

// Two passes on local clocks half as fast as the screen's, the second 5 s ahead.
void draw_swirl(double t) {
    for (int32_t pass = 0; pass < 2; ++pass) {
        const double tl = t / 2.0 + (pass == 0 ? 0.0 : 5000.0);
        const float turn = f(80.0 * sin(0.00011 * tl) + 50.0 * sin(0.00031 * tl));
        int32_t w = 0, c = 0;   // c is the pass's second counter (t in the rules)
        for (int32_t i = 0; i < 1000; ++i) {
            const double lift = 0.5 * sin(0.0003 * tl + c);
            glLoadIdentity();
            glScalef(1.0f, f(lift), 1.0f);
            glRotatef(turn, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.0f, f(lift), -7.0f);
            const double a = sin(0.00123 * tl + 0.007 * i);
            const double e = sin(0.000823 * tl + 0.007 * i);
            const double b = cos(0.00143 * tl + 0.007 * i);
            const double cc = cos(0.007 * i + 0.000923 * tl);
            glTranslatef(f(2.0 * e + 1.1 * a), f(1.1 * cc + 2.0 * b), f(0.5 * sin(w)));
            // i / 8 stays within 0..124.
            scene_cube(0.5 * (0.125 * fabs(sin(0.0003 * tl + 0.05 * i +
                                               10.0 * spectrum_peaks[i / 8])) +
                              0.05));
            w += 211;
            c += 40;
        }
    }
}

// Eight rings of 30 cubes that glide towards the viewer and jump back every 2000 ms.
void draw_tunnel(double t) {
    const double p0 = spectrum_peaks[0];
    glLoadIdentity();
    glRotatef(f(5.0 * sin(0.00074 * t)), 0.0f, 0.0f, 1.0f);
    const double glide = 0.00025 * t - 0.5 * std::trunc(0.0005 * t);
    const float ax = f(sin(0.00023 * t));
    const float ay = f(sin(0.00013 * t));
    const float az = f(sin(0.00033 * t));
    for (int32_t i = 0; i < 8; ++i) {
        const double z0 = -0.5 * i - 1.5;
        for (int32_t j = 0; j < 30; ++j) {
            const double phi = j * 0.20943952;   // 2 pi / 30
            glPushMatrix();
            glTranslatef(f(3.0 * sin(phi)), f(2.5 * cos(phi)), f(glide + z0));
            glRotatef(f(45.0 * sin(0.0003 * t + 0.05 * j + 0.01 * i * j)), ax, ay, az);
            scene_cube(0.5 * (0.25 * fabs(sin(0.0003 * t + 10.0 * p0 + 0.01 * i * j + 0.05 * j)) +
                              0.125));
            glPopMatrix();
        }
    }
}

}  // namespace

LevelScene level_scene_for(uint32_t level) {
    if (level < 5) return SCENE_FRACTAL;
    if (level < 10) return SCENE_STREAM;
    if (level < 15) return SCENE_BALL;
    if (level < 20) return SCENE_WAVES;
    if (level < 25) return SCENE_PLANES;
    if (level < 30) return SCENE_TWIN_STREAMS;
    if (level >= 35) return SCENE_TUNNEL;
    return SCENE_SWIRL;
}

// in:  a box, a depth counter and the pattern value so far (by value: a sub-box's own
//      subdivisions never change the pattern its siblings see)
// out: the kept leaf cubes of the box drawn, sub-boxes visited x outermost, then y, then z
void draw_sponge(float x0, float y0, float z0, float x1, float y1, float z1, int32_t depth,
                 uint32_t pattern) {
    const float xs[4] = {x0, x0 * 0.6666666f + x1 * 0.33333334f, x0 * 0.3333333f + x1 * 0.6666667f,
                         x1};
    const float ys[4] = {y0, y0 * 0.6666666f + y1 * 0.33333334f, y0 * 0.3333333f + y1 * 0.6666667f,
                         y1};
    const float zs[4] = {z0, z0 * 0.6666666f + z1 * 0.33333334f, z0 * 0.3333333f + z1 * 0.6666667f,
                         z1};
    const double t = screen_time_f;
    for (int32_t a = 0; a < 3; ++a) {
        for (int32_t b = 0; b < 3; ++b) {
            for (int32_t c = 0; c < 3; ++c) {
                // Face centres and the body centre are left out: 20 of 27 kept.
                if ((a == 1) + (b == 1) + (c == 1) >= 2) continue;
                pattern *= SPONGE_MULTIPLIER;
                if (depth >= 2) {
                    draw_sponge(xs[a], ys[b], zs[c], xs[a + 1], ys[b + 1], zs[c + 1], depth / 16,
                                pattern);
                    continue;
                }
                const int32_t m = static_cast<int32_t>(pattern) / 65536;
                if (m % 2 != 1) continue;   // odd and positive
                const double cx = 0.5 * (double(xs[a]) + xs[a + 1]);
                const double cy = 0.5 * (double(ys[b]) + ys[b + 1]);
                const double cz = 0.5 * (double(zs[c]) + zs[c + 1]);
                if (!(f(cx * cx + cy * cy + cz * cz) < 0.48999998f)) continue;
                // Inside radius 0.7 the sponge indices below stay within the peaks.
                const float k = (m % 16 == 1) ? 2.0f : 1.0f;
                glPushMatrix();
                glScalef(k, k, k);   // also doubles the distance of such cubes from the centre
                glTranslatef(f(cx + 0.05 * sin(2.0 * cx * cy + 0.0017 * t * cz)),
                             f(cy + 0.05 * sin(2.0 * cy * cz + 0.0015 * t * cx)),
                             f(cz + 0.05 * sin(2.0 * cx * cz + 0.0018 * t * cy)));
                glRotatef(f(1000.0 * (cx * cy * cz + spectrum_peaks[0])),
                          f(cx + 100.0 * sponge_peak(cx)), f(cy + 100.0 * sponge_peak(cy)),
                          f(cz + 100.0 * sponge_peak(cz)));
                scene_cube(0.5 * (sponge_peak(cx * cy * cz) + 0.0175));
                glPopMatrix();
            }
        }
    }
}

void draw_level_scene() {
    const double t = screen_time_f;
    const LevelScene scene = level_scene_for(level);
    drawn_level_scene = scene;
    scene_cube_count = 0;
    if (scene == SCENE_TUNNEL) {
        push_projection(100.0, 1.0, 50.0);
    } else {
        push_projection(45.0, 0.1, 20.0);
    }
    set_diffuse_colour(0.075f, 0.075f, 0.09999f, 1.0f);
    // The tunnel has a red glow of its own; the ambient goes back to black for everyone after.
    if (scene == SCENE_TUNNEL) {
        const float glow[4] = {0.55f, 0.05f, 0.06666f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, glow);
    }
    // Every cube of a scene shares one state: they go out as one batch, of small faces.
    begin_cube_batch(DETAIL_NEAREST_TEXEL);
    switch (scene) {
        case SCENE_FRACTAL: draw_fractal(t); break;
        case SCENE_STREAM: draw_stream(t); break;
        case SCENE_BALL: draw_ball(t); break;
        case SCENE_WAVES: draw_waves(t); break;
        case SCENE_PLANES: draw_planes(t); break;
        case SCENE_TWIN_STREAMS: draw_twin_streams(t); break;
        case SCENE_SWIRL: draw_swirl(t); break;
        case SCENE_TUNNEL: draw_tunnel(t); break;
        case LEVEL_SCENE_COUNT: break;
    }
    end_cube_batch();
    if (scene == SCENE_TUNNEL) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    }
    pop_projection();
}
