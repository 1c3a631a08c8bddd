// src/gfx/meshes.cpp: the shared geometry: a flat quad, the one cube layout of the whole program,
// and the tumbling digit cubes.
#include "gfx/meshes.h"

#include <GL/gl.h>
#include <cmath>

#include "game/game_state.h"
#include "shell/screen_state.h"

float text_material[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void draw_quad(float w, float h) {
    const float x = w * 0.5f;
    const float y = h * 0.5f;
    // The quad lies at z = h/2, not z = 0: with h = 1 it sits at z = 0.5.
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(x, y, y);
    glVertex3f(-x, y, y);
    glVertex3f(-x, -y, y);
    glVertex3f(x, -y, y);
    glEnd();
}

// The four side faces share one strip; each normal holds until the next one. The t coordinate
// is 0 along the top edge (y = +h) of every side face. Board, pieces and text all send exactly
// this sequence, so any batching of cubes must happen here.
void draw_cube(float s) {
    const float h = s * 0.5f;
    glBegin(GL_QUAD_STRIP);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-h, h, h);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-h, -h, h);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(h, h, h);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(h, -h, h);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(h, h, -h);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(h, -h, -h);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-h, h, -h);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-h, -h, -h);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-h, h, h);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-h, -h, h);
    glEnd();
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(h, h, -h);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-h, h, -h);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-h, h, h);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(h, h, h);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(h, -h, h);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-h, -h, h);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-h, -h, -h);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(h, -h, -h);
    glEnd();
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
            text_material[0] = 0.1f;
            text_material[2] = 0.1f;
            text_material[1] = static_cast<float>(
                0.2 + 0.05 * std::sin(0.00023 * t + 0.21 * i) +
                0.025 * (std::cos(0.031 * j + 0.037 * k + 0.00045 * t) +
                         std::sin(0.1 * i + 0.01 * k + 0.001 * t)));
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, text_material);
            draw_cube(0.045f);
            glPopMatrix();
        }
    }
}
