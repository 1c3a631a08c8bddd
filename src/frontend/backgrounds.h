// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/backgrounds.h: the animated pictures behind the menu (menu_background.cpp) and the
// score table (score_background.cpp).
// Both depend only on the screen clock, one spectrum value and (the score table) piece_rain.
#pragma once

// Tiles, picture sprites, title scan lines and the noise veil. Leaves lighting, depth writes
// and depth test on, blending off, the orthographic text projection and a unit model-view.
void draw_menu_background();
// Corridor, falling pieces, veil and the panel behind the rows. Leaves the orthographic
// projection, a unit model-view, lighting, texturing, depth writes and test on, blending off.
void draw_scores_background();
// The faint pulsing blue over the whole finished table.
void draw_scores_tint();
