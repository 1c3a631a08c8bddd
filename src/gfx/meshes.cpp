// src/gfx/meshes.cpp: the shared geometry (being written).
#include "gfx/meshes.h"

float text_material[4] = {1.0f, 1.0f, 1.0f, 1.0f};
void draw_quad(float, float) {}
void draw_cube(float) {}
void draw_digit_cubes(int32_t) {}
