// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/cube_batch.h: cubes, the one shape of the board, the pieces, the texts and the scenes.
// A layer calls draw_cube with the cube's matrix, material and texture current; the back-end
// draws it (gfx/draw_backend.h). The literal back-end sends every cube's vertices at once with
// its own matrix. The buffered back-end collects the cubes of a batch, transforms them on the
// CPU into one vertex array (each vertex's colour its diffuse material: COLOUR_LIGHTS) and draws
// the faces of each texture as one batch of its own draw; it leaves out what cannot show (cubes
// outside the view, faces hidden behind their own cube) and gives the same picture up to
// rounding. Outside a batch it draws the cube alone, from the same layout (gfx/cube_layout.h).
#pragma once
#include <cstdint>

#include "gfx/draw_backend.h"

// One cube of edge s centred on the origin, with normals and texture coordinates spanning the
// whole texture on every face. The one entry point for a cube: keep callers going through it.
void draw_cube(float s);

// A cube batch. Between begin and end, callers may change only the model-view matrix, the
// diffuse material (or, with lighting off, the current colour), the bound texture and the
// current normal and texture coordinate; a cube picks these up when draw_cube is called. Any
// other state change (blending, depth, lighting, polygon mode, projection, stipple, material
// ambient, ...) and any other drawing must be preceded by flush_cube_batch(). Batches nest: only
// the outermost end draws. Drawing restores every state it touches and leaves the current normal
// and texture coordinate as the literal back-end does.
//
// `detail`: how a batch's faces may read a trilinear texture (DETAIL_AS_MADE, DETAIL_NEARER_LEVEL
// or DETAIL_NEAREST_TEXEL, gfx/draw_backend.h). The outermost begin decides.
void begin_cube_batch(TextureDetail detail = DETAIL_AS_MADE);
void end_cube_batch();
void flush_cube_batch();

// The rule above is checked, not trusted: with the checks on (always in a debug build, where a
// break stops the program; tests switch them on), the state a batch was opened with is compared
// at every cube and at the flush, and a difference counts as a break. The checks read the
// state back, so a release build leaves them off.
void set_cube_batch_checks(bool on);
uint32_t cube_batch_breaks(const char** first = nullptr);   // breaks since the last reset
void reset_cube_batch_breaks();

// Cubes drawn through the buffered back-end's batches since the last reset, and of those the
// faces sent (tests).
struct CubeBatchCounts {
    uint32_t cubes;        // cubes collected
    uint32_t culled;       // cubes left out entirely (outside the view)
    uint32_t faces;        // faces sent
    uint32_t draws;        // batches drawn (one glDrawArrays each)
};
CubeBatchCounts cube_batch_counts();
void reset_cube_batch_counts();

// ---- the buffered back-end's side (gfx/buffered_backend.cpp) --------------------------------
namespace cube_batch {
void open(TextureDetail detail);
void close();
void collect(float s);   // into the open batch, or alone when none is open
void draw_pending();
}  // namespace cube_batch
