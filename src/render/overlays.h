// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/overlays.h: what the frame driver draws over everything else on the playing screen.
#pragma once

void draw_flip_flash();          // while the board turns over (board_flip != 0)
void draw_turn_over_veil();      // in the reduced-flash mode, while the board turns over
void draw_pause_overlay();       // on the paused screen
void draw_game_over_overlay();   // while end_fade > 0
void draw_level_change_noise();  // while level_freeze > 0
