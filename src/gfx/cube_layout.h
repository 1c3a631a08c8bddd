// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/cube_layout.h: the one cube of the whole program, as data: its six faces, each corner
// with its position, texture coordinate and the normal it is lit with.
#pragma once
#include <cstdint>

constexpr int CUBE_FACES = 6;
constexpr int FACE_VERTICES = 4;

// Corner signs (x, y, z) of a cube of half edge 1, texture coordinate (s, t), normal: 0 +z,
// 1 +x, 2 -z, 3 -x, 4 +y, 5 -y. The four side faces +z, +x, -z, -x form one quad strip (the
// literal back-end sends them so, each normal holding until the next one); the faces here are
// that strip's quads in the order (2k, 2k+1, 2k+3, 2k+2), which splits into the same triangles,
// each corner with the normal that was current when the strip sent it. The t coordinate is 0
// along the top edge (y = +h) of every side face.
struct CubeCorner {
    int8_t x, y, z;
    float s, t;
    int8_t normal;
};
constexpr CubeCorner CUBE_LAYOUT[CUBE_FACES][FACE_VERTICES] = {
    {{-1, 1, 1, 1, 0, 0}, {-1, -1, 1, 1, 1, 0}, {1, -1, 1, 0, 1, 0}, {1, 1, 1, 0, 0, 0}},          // +z
    {{1, 1, 1, 0, 0, 0}, {1, -1, 1, 0, 1, 0}, {1, -1, -1, 1, 1, 1}, {1, 1, -1, 1, 0, 1}},          // +x
    {{1, 1, -1, 1, 0, 1}, {1, -1, -1, 1, 1, 1}, {-1, -1, -1, 0, 1, 2}, {-1, 1, -1, 0, 0, 2}},      // -z
    {{-1, 1, -1, 0, 0, 2}, {-1, -1, -1, 0, 1, 2}, {-1, -1, 1, 1, 1, 3}, {-1, 1, 1, 1, 0, 3}},      // -x
    {{1, 1, -1, 0, 1, 4}, {-1, 1, -1, 1, 1, 4}, {-1, 1, 1, 1, 0, 4}, {1, 1, 1, 0, 0, 4}},          // +y
    {{1, -1, 1, 0, 0, 5}, {-1, -1, 1, 1, 0, 5}, {-1, -1, -1, 1, 1, 5}, {1, -1, -1, 0, 1, 5}},      // -y
};
constexpr float CUBE_NORMALS[CUBE_FACES][3] = {
    {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f},
    {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
};
// The side faces' strip as the literal back-end sends it: face 0's corners 0, 1, 3, 2, then
// corners 3 and 2 of faces 1, 2 and 3; faces 4 and 5 follow as quads.
constexpr int CUBE_STRIP_VERTICES = 10;
constexpr int8_t CUBE_STRIP[CUBE_STRIP_VERTICES][2] = {
    {0, 0}, {0, 1}, {0, 3}, {0, 2}, {1, 3}, {1, 2}, {2, 3}, {2, 2}, {3, 3}, {3, 2},
};
