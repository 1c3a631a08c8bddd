// src/render/overlays.cpp: the turn-over flash, pause panel, end-of-game panel and level noise.
#include "render/overlays.h"

void draw_flip_flash() {}
void draw_pause_overlay() {}
void draw_game_over_overlay() {}
void draw_level_change_noise() {}
