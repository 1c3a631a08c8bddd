// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_levels.h: the level background painters (each is given the whole canvas
// and a style; variant changes the composition, not just the colours).
#pragma once
#include <vector>

#include "assetgen/picture_level_kit.h"

// Declares the painters that fill a level background from a LevelStyle. They share the
// LevelPainter signature, so a caller can hold them in a table and choose one by pointer; changing
// one signature alone would break that. The style is read-only and the canvas is the only output,
// with no failure reported.
void paint_nebula(Canvas& canvas, const LevelStyle& s);
void paint_planet(Canvas& canvas, const LevelStyle& s);
void paint_galaxy(Canvas& canvas, const LevelStyle& s);
void paint_aurora(Canvas& canvas, const LevelStyle& s);
void paint_horizon_grid(Canvas& canvas, const LevelStyle& s);
void paint_city(Canvas& canvas, const LevelStyle& s);
void paint_storm(Canvas& canvas, const LevelStyle& s);

// In a painter built on the kit, shade_pixels has to come before add_stars or other additive
// drawing, because it assigns every pixel and would erase what was there.
void paint_plasma(Canvas& canvas, const LevelStyle& s);
void paint_circuit(Canvas& canvas, const LevelStyle& s);
void paint_crystal_cave(Canvas& canvas, const LevelStyle& s);
void paint_hex_tiles(Canvas& canvas, const LevelStyle& s);
void paint_glass_cubes(Canvas& canvas, const LevelStyle& s);
void paint_tunnel(Canvas& canvas, const LevelStyle& s);
void paint_membrane(Canvas& canvas, const LevelStyle& s);
void paint_caustics(Canvas& canvas, const LevelStyle& s);
void paint_lattice(Canvas& canvas, const LevelStyle& s);
void paint_julia(Canvas& canvas, const LevelStyle& s);
void paint_contours(Canvas& canvas, const LevelStyle& s);
void paint_bokeh(Canvas& canvas, const LevelStyle& s);
void paint_interference(Canvas& canvas, const LevelStyle& s);

void paint_ribbons(Canvas& canvas, const LevelStyle& s);
void paint_kaleidoscope(Canvas& canvas, const LevelStyle& s);
void paint_wire_mountains(Canvas& canvas, const LevelStyle& s);
void paint_dunes(Canvas& canvas, const LevelStyle& s);
