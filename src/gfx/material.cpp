// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/material.cpp: the shared diffuse colour.
#include "gfx/material.h"

#include <GL/gl.h>

// Hands diffuse colours to OpenGL, one path storing the colour here first, the other going round
// the store.
float diffuse_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void set_diffuse_colour(float r, float g, float b, float a) {
    diffuse_colour[0] = r;
    diffuse_colour[1] = g;
    diffuse_colour[2] = b;
    diffuse_colour[3] = a;
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
}

void set_diffuse_material(float r, float g, float b, float a) {
    // glMaterialfv copies the four floats, so a local array is enough.
    const float colour[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
}
