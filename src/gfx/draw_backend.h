// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/draw_backend.h: the seam between what a picture is and how it reaches OpenGL.
//
// The contract. A layer describes each picture once: it computes its vertices into batches
// (through VertexRecorder, gfx/vertex_recorder.h, or draw_cube, gfx/cube_batch.h) and sets the
// OpenGL state the batch is drawn with (matrix, bound texture, material, blending, depth) before
// it ends the batch. The layer never asks which back-end runs it. A back-end draws the batch:
//  - the buffered back-end (here, in the game): the vertices sit in the stream buffer and go out
//    with one glDrawArrays; cubes are transformed on the CPU and go out through the same draw,
//    one batch per texture;
//  - the literal back-end (src/literal/, linked only by tests and the benchmark): every vertex is
//    sent in immediate mode, every cube with its own matrix. It is the reference the tests hold
//    the game to, picture by picture.
// Both make the same draws from the shared generator (layers draw, back-ends never do).
//
// Where the two differ on purpose, the difference is said here once, as a property of the batch
// that the back-end honours or not:
//  - TextureDetail: a batch may let the back-end read its texture more cheaply than the texture's
//    own filter where a player cannot tell (small faces, magnified pictures, smooth noise). The
//    buffered back-end takes the offer; the literal one reads the texture as made.
//  - BackendTraits below: picture-wide shortcuts of a back-end (the level picture kept as a copy
//    of the window, the screen feedback through its shader).
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/draw_buffers.h"
#include "gfx/draw_vertex.h"

// How a batch may read its bound texture's minification (and magnification) filter.
enum TextureDetail : int32_t {
    DETAIL_AS_MADE = 0,         // the texture's own filters
    DETAIL_NEARER_LEVEL = 1,    // a trilinear texture reads only its nearer mipmap level, bilinearly:
                                // half the texel reads (faces of about 30 pixels)
    DETAIL_NEAREST_TEXEL = 2,   // the nearest texel of the nearer level: one read (dim, small faces)
    DETAIL_MAGNIFIED = 3,       // the texture is only ever magnified here: minification need not
                                // weigh mipmap levels (GL_LINEAR)
    DETAIL_BLOCKY = 4,          // smooth noise stretched over the screen: nearest texel, both filters
};

// Where a batch's colour comes from. One colour for the whole batch is not the same as that
// colour given to every vertex: a vertex colour is interpolated across the primitive, and on a
// tilted one the renderer's rounding moves it by a step or two of 255 here and there.
enum BatchColour : int32_t {
    COLOUR_CURRENT = 0,      // one colour, the current colour when the batch is drawn (as glColor
                             // before glBegin); the vertices' colours are not read
    COLOUR_PER_VERTEX = 1,   // each vertex's own colour (as glColor between glBegin and glEnd)
    COLOUR_LIGHTS = 2,       // lighting takes each vertex's colour as its diffuse material
                             // (GL_COLOR_MATERIAL); afterwards the material keeps the last colour
                             // and the current colour is what it was before
};

// One primitive of a picture: vertices in the layout of draw_vertex.h and how they are drawn.
// The OpenGL state current when the batch is drawn is part of it (see the contract above).
struct DrawBatch {
    GLenum mode;
    const DrawVertex* vertices;
    int32_t count;
    StreamSpan span;             // where the vertices lie for the buffered back-end
    BatchColour colour;
    TextureDetail detail;
};

// Picture-wide shortcuts a back-end takes, each invisible to a player.
struct BackendTraits {
    // The level picture, unchanged while a level lasts, is copied from the window once and laid
    // over it texel for pixel afterwards instead of being magnified again every picture.
    bool keeps_window_picture;
    // The screen feedback's grid goes out as one window quad through the feedback shader (where
    // the driver built it) instead of as its ten thousand vertices.
    bool feedback_through_shader;
    // Honours TextureDetail (else every batch reads its texture as made).
    bool texture_detail;
    // A layer of magnified pictures that only adds light (the menu's sprites) may be drawn into a
    // texture of half the window's size and added to the window in one pass.
    bool added_light_at_half_size;
};

class DrawBackend {
public:
    explicit DrawBackend(const BackendTraits& traits) : traits(traits) {}
    virtual ~DrawBackend() = default;
    // Room for one batch of at most `max_vertices` vertices this picture; null when refused
    // (a programming error, reported by the stream buffer). `span` says where they will lie.
    virtual DrawVertex* reserve(int32_t max_vertices, StreamSpan& span) = 0;
    // Draws a batch. Afterwards the current texture coordinate and normal are the last vertex's,
    // and so is the current colour of a COLOUR_PER_VERTEX batch (the others leave it as it was),
    // as after glEnd. A batch may be drawn again, with other state, until the next reserve (one
    // set of vertices, four matrices and textures: the menu's tile layers).
    virtual void draw(const DrawBatch& batch) = 0;
    // One cube of edge s centred on the origin with the current matrix, material (or colour),
    // texture, normal and texture coordinate: see gfx/cube_batch.h for the batch rules.
    virtual void cube(float s) = 0;
    // Draws the cubes a batch holds back (nothing for a back-end that holds none).
    virtual void flush_cubes() = 0;
    // Cube batches open (begin) and close (end) through cube_batch.h; the outermost begin's
    // detail holds for the batch.
    virtual void cube_batch_opened(TextureDetail detail) = 0;
    virtual void cube_batch_closed() = 0;

    const BackendTraits traits;
};

// The back-end every layer draws through: the buffered one unless a test or the benchmark
// selects another. Selecting one draws what the current one holds back first.
DrawBackend& draw_backend();
void set_draw_backend(DrawBackend& backend);
// The game's back-end.
DrawBackend& buffered_backend();

// Runs `draw` with `detail` in force for the bound texture when the back-end honours it, and puts
// the texture's filters back afterwards.
class TextureDetailScope {
public:
    explicit TextureDetailScope(TextureDetail detail);
    ~TextureDetailScope();
    TextureDetailScope(const TextureDetailScope&) = delete;
    TextureDetailScope& operator=(const TextureDetailScope&) = delete;

private:
    TextureDetail detail_;
    int32_t min_filter_ = 0;
    int32_t mag_filter_ = 0;
};
