// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/text.h: every text on every screen, drawn from a 5 x 7 block font as small spinning
// cubes (or points), optionally riding a travelling wave.
#pragma once
#include <cstdint>

constexpr int GLYPH_COUNT = 51;
constexpr int GLYPH_ROWS = 7;      // stored top row first
constexpr int GLYPH_COLUMNS = 5;
constexpr int CHARACTER_COLUMNS = 7;   // 5 glyph columns and 2 empty ones
extern const int32_t glyph_table[GLYPH_COUNT][GLYPH_ROWS][GLYPH_COLUMNS];

// Glyph index of a byte, or -1 when the font has none (it still takes its place in the line).
int glyph_index(unsigned char c);

// Draws `text` with its lower-left cell at eye coordinates (x, y). The model-view matrix is
// reset for every filled cell, so the caller's model-view transform is ignored; the caller sets
// colour or material, texture, lighting, depth and blending. Reads screen_time_f. Afterwards the
// model-view matrix holds the last cell's transform, and in points mode the point size is 1.
void draw_text(const char* text, bool wave, bool points, float x, float y, float column_pitch,
               float row_pitch);
