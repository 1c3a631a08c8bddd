// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/board_renderer.h: the playing field: backdrop bands, the cells with their fades and
// star effects, then what moves on it (falling piece, previews, ball play, driller play).
// Reads the game state only; keeps nothing between frames.
#pragma once

// Diffuse RGBA colour of each coloured cell value 1..7. Entry 0 is a placeholder: an empty cell
// and the special values 8..12 have no colour here (use has_block_colour before indexing).
inline constexpr float BLOCK_COLOURS[8][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.5f, 1.0f, 0.5f, 1.0f},
    {1.0f, 0.2f, 0.2f, 1.0f},
    {0.3f, 0.3f, 1.0f, 1.0f},
    {1.0f, 0.75f, 0.0f, 1.0f},
    {0.0f, 0.75f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 0.6f, 1.0f},
};

// True for the values 1..7, the only ones with an entry in BLOCK_COLOURS.
constexpr bool has_block_colour(int value) { return value >= 1 && value <= 7; }

// Light 0: black ambient (also the material ambient every renderer restores) and a directional
// light shining along -z.
inline constexpr float LIGHT_AMBIENT[4] = {0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr float LIGHT_POSITION[4] = {0.0f, 0.0f, 1.0f, 0.0f};

// Draws the board and everything on it, once per frame in the board stage. Expects the
// orthographic unit-square projection and the model-view matrix current. Draws from the shared
// generator for the shaking special blocks (six per cell, row-major) and the refused-turn
// stipple, in that order. Leaves lighting, depth test and depth writes on, blending off,
// texturing on and polygon stippling off.
void draw_board();
