// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/meshes.cpp: the shared shapes other than the cube: a flat quad and the tumbling digit
// cubes.
#include "gfx/meshes.h"

#include <GL/gl.h>
#include <cmath>

#include "gfx/textures.h"
#include "gfx/vertex_recorder.h"

#include "game/game_state.h"
#include "base/screen_state.h"

namespace {
VertexRecorder quad_recorder;
}  // namespace

void record_flat_quad(VertexRecorder& recorder, float x0, float y0, float x1, float y1, float z) {
    recorder.vertex(x1, y1, z);
    recorder.vertex(x0, y1, z);
    recorder.vertex(x0, y0, z);
    recorder.vertex(x1, y0, z);
}

void draw_quad(float w, float h) {
    const float x = w * 0.5f;
    const float y = h * 0.5f;
    // The quad lies at z = h/2, not z = 0: with h = 1 it sits at z = 0.5.
    quad_recorder.begin(GL_QUADS, 4);
    quad_recorder.normal(0.0f, 0.0f, 1.0f);
    record_flat_quad(quad_recorder, -x, -y, x, y, y);
    quad_recorder.end();
}

// Rows are walked from the bottom (i = 0 is the glyph's last stored row); each cube tumbles on
// its own phase while the digit stays readable. The row factors 0.021 (angle) and 0.21 (green)
// are different on purpose.
void draw_digit_cubes(int32_t digit) {
    if (digit < 0 || digit > 9) return;
    const double t = screen_time_f;
    const float ax = static_cast<float>(0.23 * std::sin(0.001 * t));
    const float ay = static_cast<float>(0.3 * std::sin(0.0023 * t));
    const int32_t* glyph = digit_font[digit];
    begin_cube_batch();
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int k = i * j;
            if (glyph[(4 - i) * 3 + j] == 0) continue;
            glPushMatrix();
            glTranslatef(0.05f * j, 0.05f * i, 0.0f);
            const double angle = 180.0 * std::sin(0.00023 * t + 0.021 * i) +
                                 45.0 * (std::sin(0.001 * t + 0.1 * i + 0.01 * k) +
                                         std::cos(0.00045 * t + 0.031 * j + 0.037 * k));
            glRotatef(static_cast<float>(angle), ax, ay, 1.0f);
            diffuse_colour[0] = 0.1f;
            diffuse_colour[2] = 0.1f;
            diffuse_colour[1] = static_cast<float>(
                0.2 + 0.05 * std::sin(0.00023 * t + 0.21 * i) +
                0.025 * (std::cos(0.031 * j + 0.037 * k + 0.00045 * t) +
                         std::sin(0.1 * i + 0.01 * k + 0.001 * t)));
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
            draw_cube(0.045f);
            glPopMatrix();
        }
    }
    end_cube_batch();
}
