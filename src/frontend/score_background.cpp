// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_background.cpp: the moving picture behind the score table (corridor, piece
// rain, veil, panel) and the tint laid over the finished table. Pure functions of the screen
// clock, one spectrum value and piece_rain; nothing is kept between frames and nothing is allocated.
#include "frontend/backgrounds.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "audio/game_audio.h"
#include "frontend/background_parts.h"
#include "frontend/frontend_local.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "frontend/score_rain.h"
#include "gfx/textures.h"
#include "render/board_renderer.h"
#include "base/screen_state.h"

using namespace background;

namespace {

// Rails on a ceiling and a floor fading into the distance, and cross bars that come towards
// the viewer one unit a second and repeat every second. Four passes of wide dim lines under
// narrow bright ones make the glow.
void draw_corridor(float t) {
    const float f = fraction(0.001f * t);
    for (int d = 0; d <= 3; ++d) {
        glLineWidth(2.0f + 2.0f * static_cast<float>(d));
        const float e = 0.25f / static_cast<float>(d + 1);
        glBegin(GL_LINES);
        for (int i = -15; i <= 15; ++i) {
            const float x = 0.3f * static_cast<float>(i);
            glColor3f(e, e, e);
            glVertex3f(x, 1.0f, 0.0f);
            glColor3f(0.0f, 0.0f, 0.0f);
            glVertex3f(x, 1.0f, -10.0f);
            glColor3f(e, e, e);
            glVertex3f(x, -2.0f, 0.0f);
            glColor3f(0.0f, 0.0f, 0.0f);
            glVertex3f(x, -2.0f, -10.0f);
        }
        for (int i = -10; i <= -3; ++i) {
            const float z = static_cast<float>(i) + f;
            const float g = e * (1.0f + z / 10.0f);
            glColor3f(g, g, g);
            glVertex3f(-8.0f, -2.0f, z);
            glVertex3f(8.0f, -2.0f, z);
            glVertex3f(-8.0f, 1.0f, z);
            glVertex3f(8.0f, 1.0f, z);
        }
        glEnd();
    }
}

// Each piece tumbles in the phase of its own timer; the whole rain sways together. The cubes,
// some thirty pixels wide and dimmed by the veil and the panel, read the nearer mipmap level alone.
void draw_piece_rain(float t) {
    begin_cube_batch(CUBE_DETAIL_NEARER_LEVEL);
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
                    set_material(BLOCK_COLOURS[v][0], BLOCK_COLOURS[v][1], BLOCK_COLOURS[v][2], BLOCK_COLOURS[v][3]);
                    draw_cube(0.045f);
                }
                glPopMatrix();
            }
        }
    }
    end_cube_batch();
}

// The corridor's lines of one pass; only their brightness differs between the four passes.
constexpr int CORRIDOR_VERTICES = 31 * 4 + 8 * 4;
ArrayVertex corridor_vertices[CORRIDOR_VERTICES];

void corridor_array(float t) {
    const float f = fraction(0.001f * t);
    for (int d = 0; d <= 3; ++d) {
        glLineWidth(2.0f + 2.0f * static_cast<float>(d));
        const float e = 0.25f / static_cast<float>(d + 1);
        ArrayVertex* v = corridor_vertices;
        auto put = [&v](float x, float y, float z, float grey) {
            *v = ArrayVertex{};
            set_vertex(*v, x, y, z, 0.0f, 0.0f);
            v->r = v->g = v->b = grey;
            v->a = 1.0f;
            ++v;
        };
        for (int i = -15; i <= 15; ++i) {
            const float x = 0.3f * static_cast<float>(i);
            put(x, 1.0f, 0.0f, e);
            put(x, 1.0f, -10.0f, 0.0f);
            put(x, -2.0f, 0.0f, e);
            put(x, -2.0f, -10.0f, 0.0f);
        }
        for (int i = -10; i <= -3; ++i) {
            const float z = static_cast<float>(i) + f;
            const float g = e * (1.0f + z / 10.0f);
            put(-8.0f, -2.0f, z, g);
            put(8.0f, -2.0f, z, g);
            put(-8.0f, 1.0f, z, g);
            put(8.0f, 1.0f, z, g);
        }
        draw_vertex_array(GL_LINES, corridor_vertices, CORRIDOR_VERTICES, true);
    }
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
    const bool literal = cube_path() == CUBE_PATH_LITERAL;
    if (layer_drawn(LAYER_CORRIDOR)) {
        if (literal) draw_corridor(t);
        else corridor_array(t);
    }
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
    if (layer_drawn(LAYER_VEIL)) draw_veil_layer(t, literal);
    else begin_noise_veil(t);   // the panel blends as the veil left it
    // The panel darkens the area of the table rows.
    glDisable(GL_TEXTURE_2D);
    set_material(0.3f, 0.3f, 0.3f, 0.1f);
    if (layer_drawn(LAYER_PANEL)) {
        if (literal) flat_quad(0.075f, 0.05f, 0.92f, 0.76f);
        else flat_array_quad(0.075f, 0.05f, 0.92f, 0.76f);
    }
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
    set_material(0.05f, 0.05f, 0.15f + 0.05f * std::sin(0.0009f * screen_time_f), 1.0f);
    if (cube_path() == CUBE_PATH_LITERAL) {
        flat_quad(0.0f, 0.0f, 1.0f, 1.0f);
    } else {
        flat_array_quad(0.0f, 0.0f, 1.0f, 1.0f);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
