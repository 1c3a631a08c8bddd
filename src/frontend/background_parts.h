// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/background_parts.h: what the menu and the score-table backgrounds share; nothing
// outside their two files includes it.
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/textures.h"

namespace background {

void bind_texture(uint32_t name);
void bind_picture(const ImageTexture& picture);
// The share of the texture that the picture covers (0 when the picture is missing).
float picture_s(const ImageTexture& p);
float fraction(float v);
// The perspective both backgrounds start from; selects the model-view matrix.
void perspective_view();

// The noise veil's texture, blend and material (the score table's panel blends as the veil left
// them); returns the veil's sideways shift.
float begin_noise_veil(float t);
// The veil as the drawing path sends it.
void draw_veil_layer(float t, bool literal);

// A flat quad with the normal (0, 0, 1), sent in immediate mode or from a vertex array.
void flat_quad(float x0, float y0, float x1, float y1);
void flat_array_quad(float x0, float y0, float x1, float y1);

// ---- the game's path: vertex arrays in the stream buffer -------------------------------------

struct ArrayVertex {
    float s, t;
    float r, g, b, a;
    float x, y, z;
};

// Copies `count` vertices into this picture's stream and binds it; the result is what the
// pointer calls take for the first vertex. Callers draw, then release_vertex_buffer().
const uint8_t* stream_vertices(const ArrayVertex* v, int count);
// Draws `count` vertices from `base` (in the bound stream buffer, or client memory when no buffer
// is bound) as `mode`; with `colours` each vertex brings its own colour, otherwise the current
// colour (and normal) apply. Leaves no client array enabled.
void draw_streamed(GLenum mode, const uint8_t* base, int count, bool colours);
// One draw of vertices made this picture.
void draw_vertex_array(GLenum mode, const ArrayVertex* v, int count, bool colours);
void set_vertex(ArrayVertex& v, float x, float y, float z, float s, float t);
// The quad of the literal path's glBegin(GL_QUADS) ... glEnd() with the same corners.
void draw_array_quad(const float corners[4][2], const float coords[4][2]);
// Sets the minification filter of `texture` (bound afterwards) and returns the one it had.
GLint swap_min_filter(uint32_t texture, GLint filter);

}  // namespace background
