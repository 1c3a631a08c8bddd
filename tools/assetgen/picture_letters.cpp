// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_letters.cpp: the cells of the block font.
#include "assetgen/picture_letters.h"

namespace {

struct Glyph {
    char c;
    const char* rows[GLYPH_ROWS];
};

// Only what our pictures spell; the zero carries a slash so it never reads as an O.
const Glyph GLYPHS[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
};

}  // namespace

const char* const* block_glyph(char c) {
    for (const Glyph& g : GLYPHS)
        if (g.c == c) return g.rows;
    return nullptr;
}

int block_text_columns(const std::string& text) {
    return text.empty() ? 0 : int(text.size()) * (GLYPH_COLUMNS + 1) - 1;
}
