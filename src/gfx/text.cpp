// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/text.cpp: every text of the game, drawn cell by cell from a 5 x 7 block font as small
// spinning cubes or as points, optionally riding a travelling wave.
#include "gfx/text.h"

#include <GL/gl.h>
#include <cmath>

#include "gfx/meshes.h"
#include "base/screen_state.h"
#include "gfx/vertex_recorder.h"

// Rows top first; 1 = filled.
const int32_t glyph_table[GLYPH_COUNT][GLYPH_ROWS][GLYPH_COLUMNS] = {
    {{0,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // A a
    {{1,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,0}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,0}},   // B b
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,1,1,1}},   // C c
    {{1,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,0}},   // D d
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,1,0,0}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,1,1,1}},   // E e
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,1,0,0}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}},   // F f
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // G g
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // H h
    {{1,1,1,1,1}, {1,1,1,1,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {1,1,1,1,0}, {1,1,1,1,1}},   // I i
    {{1,1,1,1,1}, {1,1,1,1,1}, {0,0,0,1,1}, {0,0,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // J j
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,0}, {1,1,1,0,0}, {1,1,1,1,0}, {1,1,0,1,1}, {1,1,0,1,1}},   // K k
    {{1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,1,1,1}},   // L l
    {{0,1,0,1,0}, {1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // M m
    {{1,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // N n
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // O o
    {{0,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,0,0,0}, {1,1,0,0,0}},   // P p
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,0}, {1,1,1,0,1}},   // Q q
    {{1,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,0}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // R r
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {0,1,1,1,0}, {0,0,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // S s
    {{1,1,1,1,1}, {1,1,1,1,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}},   // T t
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // U u
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {0,1,1,1,0}},   // V v
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}, {0,1,0,1,0}},   // W w
    {{1,1,0,1,1}, {1,1,1,1,1}, {0,1,1,1,0}, {0,1,1,1,0}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}},   // X x
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}},   // Y y
    {{1,1,1,1,1}, {1,1,1,1,1}, {0,0,0,1,1}, {0,1,1,1,0}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,1,1,1}},   // Z z
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // space (32)
    {{0,1,1,1,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {0,1,1,1,0}},   // 0
    {{0,1,1,1,0}, {0,1,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}},   // 1
    {{1,1,1,1,1}, {1,1,1,1,1}, {0,0,0,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,1,1,1}},   // 2
    {{1,1,1,1,1}, {0,1,1,1,1}, {0,0,0,1,1}, {0,0,1,1,1}, {0,0,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // 3
    {{1,1,0,1,1}, {1,1,0,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {0,0,0,1,1}, {0,0,0,1,1}, {0,0,0,1,1}},   // 4
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,1,1,1}, {0,0,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // 5
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,0,0}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // 6
    {{1,1,1,1,0}, {1,1,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,1,1,1,1}, {0,0,1,1,0}, {0,0,1,1,0}},   // 7
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // 8
    {{1,1,1,1,1}, {1,1,1,1,1}, {1,1,0,1,1}, {1,1,1,1,1}, {0,0,0,1,1}, {1,1,1,1,1}, {1,1,1,1,1}},   // 9
    {{0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,0,0,0}, {0,0,0,0,0}, {0,1,1,0,0}},   // exclamation mark (33)
    {{1,1,0,1,1}, {1,1,0,1,1}, {0,1,0,0,1}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // quotation mark (34)
    {{0,1,0,1,0}, {1,1,1,1,1}, {0,1,0,1,0}, {0,1,0,1,0}, {0,1,0,1,0}, {1,1,1,1,1}, {0,1,0,1,0}},   // number sign (35)
    {{0,0,1,1,1}, {0,1,1,1,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,1,0}, {0,0,1,1,1}},   // left parenthesis (40)
    {{1,1,1,0,0}, {0,1,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,0,1,1,0}, {0,1,1,1,0}, {1,1,1,0,0}},   // right parenthesis (41)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,1,0,1,0}, {0,0,1,0,0}, {0,1,0,1,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // asterisk (42)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,0,1,0,0}, {0,1,1,1,0}, {0,0,1,0,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // plus sign (43)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,1,1,0,0}, {0,0,1,0,0}},   // comma (44)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,1,1,1,0}, {0,1,1,1,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // hyphen-minus (45)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,0,0,0,0}, {0,1,1,0,0}, {0,1,1,0,0}},   // full stop (46)
    {{0,0,1,1,0}, {0,0,1,1,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {1,1,0,0,0}, {1,1,0,0,0}},   // solidus (47)
    {{1,1,0,0,0}, {1,1,0,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,0,1,1,0}, {0,0,1,1,0}},   // reverse solidus (92)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,1,0,0,1}, {1,0,1,0,1}, {1,0,0,1,0}, {0,0,0,0,0}, {0,0,0,0,0}},   // tilde (126)
    {{0,0,0,0,0}, {0,0,0,0,0}, {0,1,1,0,0}, {0,1,1,0,0}, {0,0,0,0,0}, {0,1,1,0,0}, {0,1,1,0,0}},   // colon (58)
};

int glyph_index(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';   // the font has no lower case
    if (c == ' ') return 26;
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    if (c >= 33 && c <= 35) return c + 4;        // ! " #
    if (c >= 40 && c <= 47) return c;            // ( ) * + , - . /
    if (c == 92) return 48;                      // backslash
    if (c == 126) return 49;                     // ~
    if (c == 58) return 50;                      // :
    return -1;
}

namespace {

VertexRecorder recorder;   // the primitives below

// Points mode under additive blending without depth test: every dot adds the same colour
// wherever it lands, so the order of the dots does not change the sum and all large dots can go
// out in one draw, then all small ones. The points of one text, in eye coordinates.
constexpr int MAX_TEXT_POINTS = 4096;
float text_points[MAX_TEXT_POINTS][2];

bool points_may_be_gathered() {
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);   // feedback and selection see every dot in order
    if (mode != GL_RENDER) return false;
    if (glIsEnabled(GL_BLEND) != GL_TRUE || glIsEnabled(GL_DEPTH_TEST) == GL_TRUE) return false;
    GLint destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_DST, &destination);
    GLint equation = GL_FUNC_ADD;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    return destination == GL_ONE && equation == GL_FUNC_ADD;
}

void draw_gathered_points(int count, float size) {
    glPointSize(size);
    recorder.begin(GL_POINTS, count);
    for (int i = 0; i < count; ++i) recorder.vertex(text_points[i][0], text_points[i][1], -1.0f);
    recorder.end();
}

}  // namespace

// Cells go bottom row to top row; within a row glyph column by glyph column, and for each column
// the characters left to right. Every byte takes its 7 columns, drawn or not, so leading blanks
// and unknown bytes keep the alignment.
void draw_text(const char* text, bool wave, bool points, float x, float y, float column_pitch,
               float row_pitch) {
    if (text == nullptr) return;
    const float t = screen_time_f;
    // The spin depends on time only: every cube of every text turns alike about its own centre.
    const float angle = static_cast<float>(45.0 * std::sin(0.001 * t));
    const float axis_x = static_cast<float>(0.2 * std::cos(0.00234 * t));
    const float axis_y = static_cast<float>(0.3 * std::cos(0.00434 * t));
    const float axis_z = static_cast<float>(0.5 * std::cos(0.00334 * t));
    const float edge = 0.4f * (column_pitch + row_pitch);   // half edge 0.2 x (pitches)
    const double wave_phase = 0.0031 * t;
    const bool gather = points && points_may_be_gathered();
    int gathered = 0;
    if (!points) begin_cube_batch();
    for (int r = 0; r < GLYPH_ROWS; ++r) {
        const int stored_row = GLYPH_ROWS - 1 - r;
        const float row_y = y + row_pitch * static_cast<float>(r);
        for (int c = 0; c < GLYPH_COLUMNS; ++c) {
            for (int i = 0; text[i] != '\0'; ++i) {
                const int g = glyph_index(static_cast<unsigned char>(text[i]));
                if (g < 0 || glyph_table[g][stored_row][c] == 0) continue;
                const float cell_x = x + column_pitch * static_cast<float>(CHARACTER_COLUMNS * i + c);
                float cell_y = row_y;
                if (wave) cell_y += static_cast<float>(0.02 * std::sin(wave_phase + 10.1 * cell_x));
                if (gather && gathered < MAX_TEXT_POINTS) {
                    text_points[gathered][0] = cell_x;
                    text_points[gathered][1] = cell_y;
                    ++gathered;
                    continue;
                }
                glLoadIdentity();
                glTranslatef(cell_x, cell_y, 0.0f);
                if (points) {
                    // Two passes, large then small: under additive blending the dot's centre
                    // comes out brighter than its rim.
                    glNormal3f(0.0f, 0.0f, 1.0f);
                    glPointSize(2.0f);
                    recorder.begin(GL_POINTS, 1);
                    recorder.vertex(0.0f, 0.0f, -1.0f);
                    recorder.end();
                    glPointSize(1.0f);
                    recorder.begin(GL_POINTS, 1);
                    recorder.vertex(0.0f, 0.0f, -1.0f);
                    recorder.end();
                } else {
                    glRotatef(angle, axis_x, axis_y, axis_z);
                    draw_cube(edge);
                }
            }
        }
    }
    if (!points) end_cube_batch();
    if (gathered > 0) {
        glLoadIdentity();
        glNormal3f(0.0f, 0.0f, 1.0f);
        draw_gathered_points(gathered, 2.0f);
        draw_gathered_points(gathered, 1.0f);
        // The matrix of the last cell, as if it had been drawn on its own.
        glTranslatef(text_points[gathered - 1][0], text_points[gathered - 1][1], 0.0f);
    }
}
