// src/gfx/meshes.h: the shared geometry: a flat quad, the one cube layout of the whole program,
// and a decimal digit built from tumbling cubes.
#pragma once
#include <cstdint>

// The shared RGBA diffuse material colour; renderers fill it before
// glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, text_material). draw_digit_cubes writes its
// red, green and blue and leaves alpha alone.
extern float text_material[4];

// One flat quad of w x h in the plane z = h/2, normal (0, 0, 1), no texture coordinates.
void draw_quad(float w, float h);

// One cube of edge s centred on the origin, with normals and texture coordinates spanning the
// whole texture on every face. The one entry point for a cube: keep callers going through it.
void draw_cube(float s);

// The digit's filled cells as cubes of edge 0.045 on a 0.05 grid, lower-left cube at the
// origin (0.15 wide, 0.25 high). Changes text_material, the material and the normal; leaves the
// model-view matrix as found. Digits outside 0..9 draw nothing.
void draw_digit_cubes(int32_t digit);
