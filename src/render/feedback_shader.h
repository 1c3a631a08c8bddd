// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/feedback_shader.h: the screen feedback's grid drawn as one window quad. The grid's
// 256 rows of 10 quads are thin slivers that cost the software renderer far more than the pixels
// they cover; a fragment shader finds each pixel's row and column instead, fetches the corners'
// texture coordinates from a small float texture filled once per picture and interpolates them
// as the rasteriser interpolates the two triangles of each quad. Used by screen_effects.cpp only.
#pragma once
#include <cstdint>

constexpr int FEEDBACK_ROWS = 256;
constexpr int FEEDBACK_COLUMNS = 10;
constexpr int FEEDBACK_TABLE_WIDTH = 16;   // texels a row; the first FEEDBACK_COLUMNS + 1 are used

// Texel i of row j: (s, t) of the strip's vertex at (0.1 i, j / 256), then (s, t) of the one at
// (0.1 i, (j + 1) / 256). Filled by the caller, uploaded by draw_feedback_quad.
extern float feedback_corners[FEEDBACK_ROWS][FEEDBACK_TABLE_WIDTH][4];

// Whether the shader can draw the grid in this context. The first call compiles and links it
// (needs OpenGL 2.0 with GLSL 1.20 and float textures); on failure it says why once on stderr and
// answers false from then on, and the caller draws the grid itself.
bool feedback_shader_ready();

// Uploads feedback_corners and draws the window quad (0,0)-(1,1) under the current matrices,
// lighting, material, blend and the screen copy bound to texture unit 0: the fixed vertex stage
// lights its corners as it lights the grid's vertices. Leaves texture unit 0 active, no program
// in use, and the current texture coordinate at (last_s, last_t) as the grid's last vertex does.
void draw_feedback_quad(float last_s, float last_t);

// For the tests: with false, feedback_shader_ready answers false as on a driver that cannot
// build the shader, so the grid's own quads are drawn.
void set_feedback_shader_allowed(bool allowed);

// For the tests: moves the shader's idea of a pixel's row and column by the given amounts, to show
// that the comparison with the grid notices a shader that is one row or column off.
void set_feedback_cell_shift(int32_t columns, int32_t rows);
