// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/draw_vertex.h: the one vertex layout of every picture.
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/draw_buffers.h"

// One vertex with every attribute a layer may give it, as glInterleavedArrays(GL_T2F_C4F_N3F_V3F)
// reads it. Attributes a layer does not set carry what was current when its batch began.
struct DrawVertex {
    float s, t;
    float r, g, b, a;
    float nx, ny, nz;
    float x, y, z;
};
static_assert(sizeof(DrawVertex) == 12 * sizeof(float), "the interleaved layout has no padding");
