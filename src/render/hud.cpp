// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/hud.cpp: the heads-up display: the power dial beside the board, the power-bar-full
// and driller hints, the five numbers at the left, "ALL CLEAR!" and the fours of a four-line clear.
#include "render/hud.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "audio/game_audio.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/text.h"
#include "gfx/vertex_recorder.h"
#include "render/render_local.h"
#include "base/screen_state.h"

namespace {

VertexRecorder recorder;   // the primitives below

constexpr int DIAL_SEGMENTS = 20;
constexpr float DIGIT_SLOT = 0.175f;

// The rim points of the dial, computed once: segment e spans angles e pi / 10 .. (e + 1) pi / 10
// from the top, clockwise.
struct DialRim {
    float sin_theta[DIAL_SEGMENTS + 1];
    float cos_theta[DIAL_SEGMENTS + 1];
    DialRim() {
        for (int e = 0; e <= DIAL_SEGMENTS; ++e) {
            sin_theta[e] = std::sin(static_cast<float>(e) * RENDER_PI / 10.0f);
            cos_theta[e] = std::cos(static_cast<float>(e) * RENDER_PI / 10.0f);
        }
    }
};
const DialRim dial_rim;

// One ring of 20 segments: a fill, a throb while the dial is full and two rim lines each, added
// onto the picture (no depth test, additive blending, so the order of the pieces does not show).
// Each vertex carries its segment's colour as its diffuse material, which lights it as setting
// the material segment by segment would, and the ring goes out in three draws instead of forty
// (the software renderer allocates for every draw). The material and diffuse_colour end as the
// last rim left them.
void draw_dial_ring(int q, float t, float lit_red) {
    const bool full = power_bar == POWER_FULL;
    const float throb = std::fabs(std::sin(0.0024f * t));
    float fill[DIAL_SEGMENTS][3];
    float rim[DIAL_SEGMENTS][3];
    for (int e = 0; e < DIAL_SEGMENTS; ++e) {
        const bool lit = e < power_bar;
        const float fe = static_cast<float>(e);
        fill[e][0] = lit ? lit_red : 0.1f;
        fill[e][1] =
            0.25f * std::fabs(std::sin(0.0001f * t + static_cast<float>(q) * RENDER_PI / 2.0f + 0.3141593f * fe));
        fill[e][2] = lit ? 0.25f : 0.1f;
        rim[e][0] = lit ? lit_red : 0.1f;
        rim[e][1] = lit ? 0.25f : 0.1f;
        rim[e][2] = 0.25f * std::fabs(std::sin(0.0001f * t + 0.3141593f * fe));
    }
    constexpr float ALPHA = 0.4f;
    recorder.begin(GL_TRIANGLES, 3 * DIAL_SEGMENTS, true);
    recorder.normal(0.0f, 0.0f, 1.0f);
    for (int e = 0; e < DIAL_SEGMENTS; ++e) {
        recorder.colour(fill[e][0], fill[e][1], fill[e][2], ALPHA);
        recorder.vertex(0.0f, 0.0f);
        recorder.vertex(0.085f * dial_rim.sin_theta[e], 0.08f * dial_rim.cos_theta[e]);
        recorder.vertex(0.085f * dial_rim.sin_theta[e + 1], 0.08f * dial_rim.cos_theta[e + 1]);
    }
    recorder.end();
    if (full) {   // a full dial throbs
        recorder.begin(GL_QUADS, 4 * DIAL_SEGMENTS, true);
        recorder.normal(0.0f, 0.0f, 1.0f);
        for (int e = 0; e < DIAL_SEGMENTS; ++e) {
            const float s0 = dial_rim.sin_theta[e], c0 = dial_rim.cos_theta[e];
            const float s1 = dial_rim.sin_theta[e + 1], c1 = dial_rim.cos_theta[e + 1];
            recorder.colour(fill[e][0], fill[e][1], fill[e][2], ALPHA);
            recorder.vertex(throb * 0.085f * s0, throb * 0.08f * c0);
            recorder.vertex(throb * 0.085f * s1, throb * 0.08f * c1);
            recorder.vertex(0.085f * s0, 0.08f * c0);
            recorder.vertex(0.085f * s1, 0.08f * c1);
        }
        recorder.end();
    }
    glLineWidth(2.0f);
    recorder.begin(GL_LINES, 4 * DIAL_SEGMENTS, true);
    for (int e = 0; e < DIAL_SEGMENTS; ++e) {
        const float s0 = dial_rim.sin_theta[e], c0 = dial_rim.cos_theta[e];
        const float s1 = dial_rim.sin_theta[e + 1], c1 = dial_rim.cos_theta[e + 1];
        recorder.colour(rim[e][0], rim[e][1], rim[e][2], ALPHA);
        recorder.vertex(0.085f * s0, 0.08f * c0);
        recorder.vertex(0.085f * s1, 0.08f * c1);
        recorder.vertex(0.08f * s0, 0.075f * c0);
        recorder.vertex(0.08f * s1, 0.075f * c1);
    }
    recorder.end();
    const float* last = rim[DIAL_SEGMENTS - 1];
    set_diffuse_colour(last[0], last[1], last[2], ALPHA);
}

// The dial breathes with time and swells with three bands of the music spectrum.
void draw_power_dial(float t) {
    glLoadIdentity();
    glTranslatef(0.85f, 0.5f, 0.0f);
    const float sx = 0.9f + 0.05f * std::sin(0.001f * t) + 0.0125f * std::sin(0.0011f * t) +
                     0.25f * (std::sqrt(spectrum_peaks[64]) + std::sqrt(spectrum_peaks[48]));
    const float sy = 0.9f + 0.05f * std::sin(0.0012f * t) + 0.0125f * std::sin(0.0009f * t) +
                     0.35f * std::sqrt(spectrum_peaks[80]);
    glScalef(sx, sy, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const float lit_red = 0.5f + 0.05f * std::sin(0.013f * t) + 0.2f * std::sin(0.001f * t);
    draw_dial_ring(0, t, lit_red);
    const float m = 0.8f + 0.05f * std::sin(0.0023f * t);
    glScalef(m, m, 1.0f);
    draw_dial_ring(1, t, lit_red);
}

// Drifting left and stretching sideways while it fades in and out; a full power bar repeats it
// for five seconds in every thirty.
void draw_bar_full_hint() {
    float e;
    if (bar_full_hint > 0)
        e = static_cast<float>(5000 - bar_full_hint);
    else if (power_bar == POWER_FULL && screen_time % 30000 < 5000)
        e = static_cast<float>(screen_time % 30000);
    else
        return;
    diffuse_colour[3] = std::sin((5000.0f - e) * RENDER_PI / 5000.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
    const float x = 0.735f - 0.000005f * e;
    const float pitch = 0.002f + 0.0000001f * e;
    draw_text("Press Special Key", false, true, x, 0.3925f, pitch, 0.002f);
    draw_text("   to activate", false, true, x, 0.3625f, pitch, 0.002f);
}

void draw_driller_hint() {
    if (driller_hint <= 0) return;
    const float t = static_cast<float>(driller_hint);
    const float e = 10000.0f - t;
    diffuse_colour[3] = std::pow(std::fmax(0.0f, std::sin(t * RENDER_PI / 10000.0f)), 0.1f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
    const float x = 0.325f - 0.0000125f * e;
    const float pitch = 0.003f + 0.0000002f * e;
    draw_text(" Use Rotate Keys", true, false, x, 0.6125f, pitch, 0.008f);
    draw_text("to jump and drill", true, false, x, 0.5225f, pitch, 0.008f);
}

// in:  a value and a field of `digits` places; the origin and scale already set
// out: the digits, most significant first with leading zeros, from slot `first_slot` on; a value
//      of 10^digits or more shows as nines. `pulse` (the level's ninth) scales and turns each digit.
void draw_number(uint64_t value, int digits, int first_slot, bool pulse) {
    uint64_t limit = 1;
    for (int n = 0; n < digits; ++n) limit *= 10;
    if (value >= limit) value = limit - 1;
    float pulse_scale = 1.0f;
    float pulse_angle = 0.0f;
    if (pulse) {
        const float n = static_cast<float>(screen_time % 10000);
        pulse_scale = 1.0f + 0.2f * std::fabs(std::sin((n + 2001.0f) * RENDER_PI / 5000.0f));
        pulse_angle = 8.0f * std::sin(n * RENDER_PI / 5000.0f);
    }
    for (int place = 0; place < digits; ++place) {
        limit /= 10;
        const int digit = static_cast<int>((value / limit) % 10);
        glPushMatrix();
        glTranslatef(DIGIT_SLOT * static_cast<float>(first_slot + place), 0.0f, 0.0f);
        if (pulse) {
            glScalef(pulse_scale, pulse_scale, 1.0f);
            glRotatef(pulse_angle, 0.0f, 0.0f, 1.0f);
        }
        draw_digit_cubes(digit);
        glPopMatrix();
    }
}

void place_number(float x, float y, float sx, float sy, float sz) {
    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glScalef(sx, sy, sz);
}

// The numbers and their labels share one state: one cube batch.
void draw_numbers() {
    begin_cube_batch();
    place_number(0.01f, 0.95f, 0.15f, 0.15f, 0.15f);
    draw_number(score, 10, 0, false);
    place_number(0.01f, 0.8f, 0.15f, 0.15f, 0.15f);
    draw_number(lines_total, 4, 0, false);
    // The lines-to-go digits sit one slot further right. A count below zero shows as zero.
    place_number(0.01f, 0.7f, 0.15f, 0.15f, 0.15f);
    draw_number(lines_to_go < 0 ? 0u : static_cast<uint64_t>(lines_to_go), 4, 1, false);

    float kept[4];
    for (int n = 0; n < 4; ++n) kept[n] = diffuse_colour[n];
    set_diffuse_colour(0.4f, 0.25f, 0.25f, 1.0f);
    draw_text("lines", false, false, 0.15f, 0.805f, 0.00275f, 0.00325f);
    draw_text(" to go", lines_to_go == 1, false, 0.15f, 0.705f, 0.00275f, 0.00325f);
    set_diffuse_colour(kept[0], kept[1], kept[2], kept[3]);

    place_number(0.01f, 0.55f, 0.15f, 0.15f, 0.15f);
    draw_number(pieces_locked, 4, 0, false);
    if (level <= 80) {   // the completion markers show no level
        place_number(0.8f, 0.8125f, 0.35f, 0.4f, 0.5f);
        bind_slot(3);
        draw_number(level, 2, 0, level % 10 == 9);
    }
    end_cube_batch();
}

void begin_additive_text(int slot) {
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    bind_slot(slot);
}

void end_additive_text() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Enters at the right edge and crosses the whole screen to the left in eight seconds.
void draw_all_clear() {
    const float t = static_cast<float>(all_clear_timer);
    const float e = 8000.0f - t;
    begin_additive_text(2);
    diffuse_colour[3] = std::sqrt(std::fmax(0.0f, std::sin(t * RENDER_PI / 8000.0f)));
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
    draw_text("ALL CLEAR!", false, false, 1.05f - 0.0003f * e, 0.4f, 0.02f, 0.03f);
    end_additive_text();
}

// Four mirrored fours grow from the centre of the board outwards and fade in three seconds.
void draw_quadro_fours() {
    const float t = std::fmin(3000.0f, static_cast<float>(quadro_timer));
    diffuse_colour[3] = 0.85f * std::sqrt(std::fmax(0.0f, t / 3000.0f));
    begin_additive_text(2);
    const float k = 0.1f + 0.8f * std::sqrt((3000.0f - t) / 3000.0f);
    const float places[4][4] = {
        {0.5625f, 0.65f, k, k},
        {0.5625f, 0.55f, k, -k},
        {0.4625f, 0.55f, -k, -k},
        {0.4625f, 0.65f, -k, k},
    };
    for (const auto& p : places) {
        place_number(p[0], p[1], p[2], p[3], k);
        draw_digit_cubes(4);
    }
    end_additive_text();
}

}  // namespace

void draw_hud() {
    const float t = screen_time_f;
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    draw_power_dial(t);
    // The hints keep the red, green and blue that the dial's last segment left, under the
    // dial's additive blending.
    draw_bar_full_hint();
    draw_driller_hint();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    diffuse_colour[3] = 1.0f;
    draw_numbers();
    if (all_clear_timer != 0) draw_all_clear();
    if (quadro_timer != 0) draw_quadro_fours();
}
