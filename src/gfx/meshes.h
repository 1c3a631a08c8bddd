// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/meshes.h: the shared shapes: a flat quad, a decimal digit built from tumbling cubes,
// and (through gfx/cube_batch.h) the cube.
#pragma once
#include <cstdint>

#include "gfx/cube_batch.h"
#include "gfx/material.h"

class VertexRecorder;

// The corners of a flat quad over (x0, y0)-(x1, y1) at depth z, into a batch being recorded, in
// the order every flat quad of the game goes out: top right, top left, bottom left, bottom right.
void record_flat_quad(VertexRecorder& recorder, float x0, float y0, float x1, float y1, float z);

// One flat quad of w x h in the plane z = h/2, normal (0, 0, 1), no texture coordinates.
void draw_quad(float w, float h);

// The digit's filled cells as cubes of edge 0.045 on a 0.05 grid, lower-left cube at the
// origin (0.15 wide, 0.25 high). Changes diffuse_colour's red, green and blue, the material
// and the normal; leaves the model-view matrix as found. Digits outside 0..9 draw nothing.
void draw_digit_cubes(int32_t digit);
