// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_background.cpp: the moving picture behind the score table (corridor, piece
// rain, veil, panel) and the tint laid over the finished table, described once for whichever
// back-end draws them. Pure functions of the screen clock, one spectrum value and piece_rain;
// nothing is kept between frames and nothing is allocated.
#include "frontend/backgrounds.h"

#include <GL/gl.h>

#include <cmath>

#include "base/screen_state.h"
#include "frontend/background_parts.h"
#include "frontend/frontend_local.h"
#include "frontend/score_rain.h"
#include "gfx/cube_batch.h"
#include "gfx/picture_layers.h"
#include "gfx/textures.h"
#include "gfx/vertex_recorder.h"
#include "render/board_renderer.h"

using namespace background;

namespace {

// Rails on a ceiling and a floor fading into the distance, and cross bars that come towards
// the viewer one unit a second and repeat every second. Four passes of wide dim lines under
// narrow bright ones make the glow.
void draw_corridor(float t) {
    static VertexRecorder lines;
    const float f = fraction(0.001f * t);
    for (int d = 0; d <= 3; ++d) {
        glLineWidth(2.0f + 2.0f * static_cast<float>(d));
        const float e = 0.25f / static_cast<float>(d + 1);
        lines.begin(GL_LINES, 31 * 4 + 8 * 4);
        for (int i = -15; i <= 15; ++i) {
            const float x = 0.3f * static_cast<float>(i);
            lines.colour(e, e, e, 1.0f);
            lines.vertex(x, 1.0f, 0.0f);
            lines.colour(0.0f, 0.0f, 0.0f, 1.0f);
            lines.vertex(x, 1.0f, -10.0f);
            lines.colour(e, e, e, 1.0f);
            lines.vertex(x, -2.0f, 0.0f);
            lines.colour(0.0f, 0.0f, 0.0f, 1.0f);
            lines.vertex(x, -2.0f, -10.0f);
        }
        for (int i = -10; i <= -3; ++i) {
            const float z = static_cast<float>(i) + f;
            const float g = e * (1.0f + z / 10.0f);
            lines.colour(g, g, g, 1.0f);
            lines.vertex(-8.0f, -2.0f, z);
            lines.vertex(8.0f, -2.0f, z);
            lines.vertex(-8.0f, 1.0f, z);
            lines.vertex(8.0f, 1.0f, z);
        }
        lines.end();
    }
}

// Each piece tumbles in the phase of its own timer; the whole rain sways together. The cubes,
// some thirty pixels wide and dimmed by the veil and the panel, read the nearer mipmap level alone.
void draw_piece_rain(float t) {
    begin_cube_batch(DETAIL_NEARER_LEVEL);
    for (const RainPiece& piece : piece_rain) {
        glLoadIdentity();
        glRotatef(10.0f * std::sin(0.0004f * t) + 5.0f * std::sin(0.0005f * t), 0.0f, 0.0f, 1.0f);
        glTranslatef(piece.x, piece.y, -1.5f - piece.z);
        glScalef(1.5f, 1.5f, 1.5f);
        const float spin = static_cast<float>(static_cast<uint32_t>(piece.timer));
        glRotatef(30.0f * std::sin(0.001f * spin), 0.5f * std::sin(0.003f * spin), 0.5f * std::cos(0.003f * spin),
                  1.0f);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                glPushMatrix();
                glTranslatef(0.05f * static_cast<float>(c), 0.05f * static_cast<float>(r), 0.0f);
                glRotatef(20.0f * std::sin(0.003f * spin + 0.2f * static_cast<float>(r)),
                          0.1f * std::sin(0.001f * spin), 1.0f, 0.1f * std::sin(0.0021f * spin));
                const int32_t v = piece.shape[r * 4 + c];
                if (has_block_colour(v)) {
                    bind_texture(procedural_textures[v - 1]);
                    set_diffuse_colour(BLOCK_COLOURS[v][0], BLOCK_COLOURS[v][1], BLOCK_COLOURS[v][2], BLOCK_COLOURS[v][3]);
                    draw_cube(0.045f);
                }
                glPopMatrix();
            }
        }
    }
    end_cube_batch();
}

}  // namespace

void draw_scores_background() {
    const float t = screen_time_f;
    perspective_view();
    glLoadIdentity();
    glRotatef(6.0f * std::sin(0.0004f * t) + 3.0f * std::sin(0.0005f * t), 0.0f, 0.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    if (layer_drawn(LAYER_CORRIDOR)) draw_corridor(t);
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);

    if (layer_drawn(LAYER_RAIN)) draw_piece_rain(t);

    orthographic_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    noise_veil(t, layer_drawn(LAYER_VEIL));   // the panel blends as the veil left it
    // The panel darkens the area of the table rows.
    glDisable(GL_TEXTURE_2D);
    set_diffuse_colour(0.3f, 0.3f, 0.3f, 0.1f);
    if (layer_drawn(LAYER_PANEL)) flat_quad(0.075f, 0.05f, 0.92f, 0.76f);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void draw_scores_tint() {
    if (!layer_drawn(LAYER_TINT)) return;
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    set_diffuse_colour(0.05f, 0.05f, 0.15f + 0.05f * std::sin(0.0009f * screen_time_f), 1.0f);
    flat_quad(0.0f, 0.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
