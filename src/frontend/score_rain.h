// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_rain.h: the falling pieces behind the score table: dealt once at start-up,
// moved every millisecond of that screen.
#pragma once
#include <cstdint>

struct RainPiece {
    float x, y, z;       // world units
    float speed;         // units per millisecond step
    int32_t type;        // piece type 0..6
    int32_t timer;       // steps
    int32_t shape[16];   // the piece's 4 x 4 cells, row by row
};
constexpr int PIECE_RAIN_COUNT = 256;
extern RainPiece piece_rain[PIECE_RAIN_COUNT];

// Deals every piece from six draws of the shared generator each, in this order: timer, speed,
// type, x, y, z. Start-up calls it right before setup_graphics, whose speckle texture draws next.
void seed_piece_rain();

// in:  the 256 pieces as left by the previous millisecond
// out: each moved down by its speed and its spin timer counted down; a piece below the view is
//      dealt again above it from six draws of the shared generator, in field order
void advance_piece_rain();
