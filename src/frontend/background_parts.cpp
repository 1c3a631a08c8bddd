// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/background_parts.cpp: what the menu and the score-table backgrounds share: the
// noise veil, flat quads, the projection they start from and the game path's vertex arrays.
#include "frontend/background_parts.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "audio/game_audio.h"
#include "frontend/frontend_local.h"
#include "gfx/draw_buffers.h"
#include "gfx/textures.h"

namespace background {

void bind_texture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }

void bind_picture(const ImageTexture& picture) {
    bind_texture(picture.texture < 0 ? 0u : static_cast<uint32_t>(picture.texture));
}

// The share of the texture that the picture covers (0 when the picture is missing).
float picture_s(const ImageTexture& p) {
    return p.tex_width ? static_cast<float>(p.width) / static_cast<float>(p.tex_width) : 0.0f;
}

float fraction(float v) { return v - std::floor(v); }

void perspective_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
}

// The speckle texture jumps sideways every frame; its strength swells and fades with v².
// Sets the veil's texture, blend and material for both drawing paths; returns its sideways shift.
float begin_noise_veil(float t) {
    bind_texture(procedural_textures[TEXTURE_SLOT_SPECKLE]);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    const float v = 0.25f * std::cos(0.002f * t + spectrum_peaks[8]) + 0.75f * std::sin(0.0003f * t);
    set_material(0.875f, 0.875f, 0.875f, v * v);
    return fraction(0.13f * t);
}

namespace {

void draw_noise_veil(float t) {
    const float u = begin_noise_veil(t);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(u, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(u, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glTexCoord2f(u + 1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(u + 1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
}

}  // namespace

void flat_quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

// ---- the game's path: vertex arrays in static storage, nothing allocated per picture ----------

// Copies `count` vertices into this picture's stream and binds it; the result is what the
// pointer calls take for the first vertex. Callers draw, then release_vertex_buffer().
const uint8_t* stream_vertices(const ArrayVertex* v, int count) {
    const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(ArrayVertex);
    const StreamSpan span = stream_reserve(bytes);
    if (span.data == nullptr) return nullptr;
    std::memcpy(span.data, v, bytes);
    return static_cast<const uint8_t*>(stream_use(span));
}

// Draws `count` vertices from `base` (in the bound stream buffer, or client memory when no buffer
// is bound) as `mode`; with `colours` each vertex brings its own colour, otherwise the current
// colour (and normal) apply. Leaves no client array enabled.
void draw_streamed(GLenum mode, const uint8_t* base, int count, bool colours) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ArrayVertex), base + offsetof(ArrayVertex, x));
    glTexCoordPointer(2, GL_FLOAT, sizeof(ArrayVertex), base + offsetof(ArrayVertex, s));
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(ArrayVertex), base + offsetof(ArrayVertex, r));
    }
    glDrawArrays(mode, 0, count);
    if (colours) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// One draw of vertices made this picture.
void draw_vertex_array(GLenum mode, const ArrayVertex* v, int count, bool colours) {
    const uint8_t* base = stream_vertices(v, count);
    if (base != nullptr) draw_streamed(mode, base, count, colours);
    release_vertex_buffer();
}

void set_vertex(ArrayVertex& v, float x, float y, float z, float s, float t) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.s = s;
    v.t = t;
}

// The quad of the literal path's glBegin(GL_QUADS) ... glEnd() with the same corners.
void draw_array_quad(const float corners[4][2], const float coords[4][2]) {
    ArrayVertex v[4] = {};
    for (int n = 0; n < 4; ++n) set_vertex(v[n], corners[n][0], corners[n][1], 0.0f, coords[n][0], coords[n][1]);
    draw_vertex_array(GL_QUADS, v, 4, false);
}

// Sets the minification filter of `texture` (bound afterwards) and returns the one it had.
GLint swap_min_filter(uint32_t texture, GLint filter) {
    bind_texture(texture);
    return swap_texture_filter(GL_TEXTURE_MIN_FILTER, filter);
}

namespace {

void veil_array(float t) {
    const float u = begin_noise_veil(t);
    glNormal3f(0.0f, 0.0f, 1.0f);
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const float coords[4][2] = {{u, 0.0f}, {u, 1.0f}, {u + 1.0f, 1.0f}, {u + 1.0f, 0.0f}};
    draw_array_quad(corners, coords);
}

}  // namespace

// The veil as the drawing path sends it.
void draw_veil_layer(float t, bool literal) {
    if (literal) draw_noise_veil(t);
    else veil_array(t);
}

void flat_array_quad(float x0, float y0, float x1, float y1) {
    glNormal3f(0.0f, 0.0f, 1.0f);
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const float coords[4][2] = {};
    draw_array_quad(corners, coords);
}

}  // namespace background
