// src/render/hud.cpp: the heads-up display.
#include "render/hud.h"

void draw_hud() {}
