// SPDX-License-Identifier: GPL-3.0-or-later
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
// Outside a cube batch (or on the literal path) it sends its vertices at once, in immediate
// mode; inside a batch on the batched path it is collected and drawn when the batch flushes.
void draw_cube(float s);

// How cubes reach OpenGL. The literal path sends every cube's vertices in immediate mode, one
// cube at a time with its own matrix. The batched path transforms the cubes of a batch on the
// CPU into one vertex array (per-vertex colour through GL_COLOR_MATERIAL) and draws it with one
// glDrawArrays; it leaves out what cannot show (cubes outside the view, faces hidden behind
// their own cube) and gives the same picture up to rounding.
enum CubePath : int32_t { CUBE_PATH_LITERAL = 0, CUBE_PATH_BATCHED = 1 };
void set_cube_path(CubePath path);
CubePath cube_path();

// A cube batch. Between begin and end, callers may change only the model-view matrix, the
// diffuse material (or, with lighting off, the current colour), the bound texture and the
// current normal and texture coordinate; a cube picks these up when draw_cube is called. Any
// other state change (blending, depth, lighting, polygon mode, projection, stipple, material
// ambient, ...) and any other drawing must be preceded by flush_cube_batch(). Batches nest: only
// the outermost end draws. Drawing restores every state it touches and leaves the current normal
// and texture coordinate as the literal path does.
//
// `detail`: how a batch's faces read a texture that is made to blend its two nearest mipmap levels
// (trilinear). Small faces cannot show the difference and the reads are most of a fragment's
// cost, so a batch of many small cubes may read less. The outermost begin decides.
enum CubeTextureDetail : int32_t {
    CUBE_DETAIL_AS_MADE = 0,        // the texture's own filter (text: its faces are so small that
                                    // the levels would show)
    CUBE_DETAIL_NEARER_LEVEL = 1,   // the nearer level alone, bilinearly: half the texel reads
                                    // (the board's cells, faces of about 30 pixels)
    CUBE_DETAIL_NEAREST_TEXEL = 2,  // the nearest texel of the nearer level: one read (the level
                                    // scenes' cubes, lit at a fraction of the light's strength)
};
void begin_cube_batch(CubeTextureDetail detail = CUBE_DETAIL_AS_MADE);
void end_cube_batch();
void flush_cube_batch();

// The rule above is checked, not trusted: with the checks on (always in a debug build, where a
// break stops the program; tests switch them on), the state a batch was opened with is compared
// at every cube and at the flush, and a difference counts as a break. The checks read the
// state back, so a release build leaves them off.
void set_cube_batch_checks(bool on);
uint32_t cube_batch_breaks(const char** first = nullptr);   // breaks since the last reset
void reset_cube_batch_breaks();

// Cubes drawn through batches since the last reset, and of those the faces sent (tests).
struct CubeBatchCounts {
    uint32_t cubes;        // cubes collected
    uint32_t culled;       // cubes left out entirely (outside the view)
    uint32_t faces;        // faces sent
    uint32_t draws;        // glDrawArrays calls
};
CubeBatchCounts cube_batch_counts();
void reset_cube_batch_counts();

// The digit's filled cells as cubes of edge 0.045 on a 0.05 grid, lower-left cube at the
// origin (0.15 wide, 0.25 high). Changes text_material, the material and the normal; leaves the
// model-view matrix as found. Digits outside 0..9 draw nothing.
void draw_digit_cubes(int32_t digit);
