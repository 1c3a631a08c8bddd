// src/gfx/text.cpp: block-font text (being written).
#include "gfx/text.h"

const int32_t glyph_table[GLYPH_COUNT][GLYPH_ROWS][GLYPH_COLUMNS] = {};
int glyph_index(unsigned char) { return -1; }
void draw_text(const char*, bool, bool, float, float, float, float) {}
