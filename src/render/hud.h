// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/hud.h: the heads-up display: the power dial, the two hints, the five numbers,
// "ALL CLEAR!" and the four mirrored fours of a four-line clear.
#pragma once

// Drawn once per frame in the heads-up stage, after the board. Reads the game state only.
// Leaves blending off, depth test and depth writes on and the line width at 2.
void draw_hud();
