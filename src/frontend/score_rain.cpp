// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_rain.cpp: the falling pieces behind the score table.
#include "frontend/score_rain.h"

#include <cstring>

#include "base/random.h"
#include "game/game_state.h"

RainPiece piece_rain[PIECE_RAIN_COUNT];

void seed_piece_rain() {
    for (RainPiece& p : piece_rain) {
        p.timer = next_random() + 20000;
        p.speed = static_cast<float>(next_random()) * 7.629628e-9f + 0.0004f;
        p.type = (next_random() >> 6) % 7;
        p.x = static_cast<float>(next_random()) * 0.00018311106f - 3.0f;
        p.y = static_cast<float>(next_random()) * 0.00015259255f - 1.5f;
        p.z = static_cast<float>(next_random()) * 0.00009155553f;
        std::memcpy(p.shape, PIECE_SHAPES[p.type], sizeof p.shape);
    }
}

// in:  the 256 pieces as left by the previous millisecond
// out: each moved down by its speed and its spin timer counted down; a piece below the view is
//      dealt again above it from six draws of the shared generator, in field order
void advance_piece_rain() {
    for (RainPiece& piece : piece_rain) {
        piece.y -= piece.speed;
        piece.timer -= 1;
        if (piece.y < -2.5f) {
            piece.timer = next_random() + 20000;
            piece.speed = static_cast<float>(next_random()) * 7.629628e-9f + 0.0004f;
            piece.type = (next_random() >> 6) % SHAPE_COUNT;
            piece.x = static_cast<float>(next_random()) * 0.00018311106f - 3.0f;
            piece.y = static_cast<float>(next_random()) * 0.00003051851f + 2.5f;
            piece.z = static_cast<float>(next_random()) * 0.00009155553f;
            std::memcpy(piece.shape, PIECE_SHAPES[piece.type], sizeof piece.shape);
        }
    }
}
