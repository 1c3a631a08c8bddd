// src/render/board_renderer.cpp: the board cells, fades, four-line flash and special-block stars.
#include "render/board_renderer.h"

void draw_board() {}
