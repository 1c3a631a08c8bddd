// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/picture_layers.h: the layers of the intro, menu and score-table pictures, each of which
// can be left out so that the benchmark can time the large passes one at a time. The game never
// changes the set: every layer is drawn.
#pragma once
#include <cstdint>

enum PictureLayer : uint32_t {
    LAYER_INTRO_PICTURE = 1u << 0,
    LAYER_TEXTS = 1u << 1,       // the texts of every screen
    LAYER_TILES = 1u << 2,       // menu
    LAYER_SPRITES = 1u << 3,     // menu
    LAYER_TITLE = 1u << 4,       // menu
    LAYER_VEIL = 1u << 5,        // menu and score table
    LAYER_CORRIDOR = 1u << 6,    // score table
    LAYER_RAIN = 1u << 7,        // score table
    LAYER_PANEL = 1u << 8,       // score table
    LAYER_TINT = 1u << 9,        // score table
    ALL_PICTURE_LAYERS = 0xFFFFFFFFu,
};

// The layers drawn (ALL_PICTURE_LAYERS unless the benchmark says otherwise). A left-out layer
// changes no state the others rely on and still makes its draws from the shared generator (none
// of these layers draws from it).
extern uint32_t drawn_picture_layers;

inline bool layer_drawn(PictureLayer layer) { return (drawn_picture_layers & layer) != 0; }
