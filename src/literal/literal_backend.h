// SPDX-License-Identifier: GPL-3.0-or-later
// src/literal/literal_backend.h: the reference back-end, linked only by the tests and the
// benchmark: every batch sent vertex by vertex in immediate mode, every cube with its own matrix,
// every texture read as made, no picture-wide shortcut (gfx/draw_backend.h). The game never
// links it.
#pragma once
#include "gfx/draw_backend.h"

DrawBackend& literal_backend();

// Which back-end draws, for tests and the benchmark that draw the same picture both ways.
enum class DrawPath { LITERAL, GAME };
void select_draw_path(DrawPath path);
DrawPath selected_draw_path();
