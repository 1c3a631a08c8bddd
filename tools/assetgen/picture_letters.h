// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_letters.h: the block letters of the title: a 5 x 7 cell font whose lit
// cells are drawn as separate glass bricks, like the cube letters of the game's own text.
#pragma once
#include <string>

constexpr int GLYPH_COLUMNS = 5;
constexpr int GLYPH_ROWS = 7;

// Seven rows of five characters ('#' lit, '.' dark), top row first; nullptr for a character the
// font does not have. A blank has a glyph with no lit cells.
const char* const* block_glyph(char c);

// Width in cells of a text with one empty column between letters.
int block_text_columns(const std::string& text);

// Calls visit(column, row, letter_index) for every lit cell of the text, columns counted from
// the text's left edge, rows from its top. Characters without a glyph are skipped like blanks.
template <class Visit>
void for_each_block(const std::string& text, Visit visit) {
    int left = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* const* rows = block_glyph(text[i]);
        if (rows != nullptr)
            for (int r = 0; r < GLYPH_ROWS; ++r)
                for (int c = 0; c < GLYPH_COLUMNS; ++c)
                    if (rows[r][c] == '#') visit(left + c, r, int(i));
        left += GLYPH_COLUMNS + 1;
    }
}
