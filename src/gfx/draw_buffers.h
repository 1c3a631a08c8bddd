// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/draw_buffers.h: where the buffered back-end keeps its vertices. Geometry that never
// changes lives in one static buffer object, filled at start-up and named by handle; what changes
// every picture is written into one stream buffer object of fixed size by moving an offset
// forward, and the offset goes back to zero when the picture is done. Nothing grows during play;
// running out is a programming error that a debug check reports, never a reason to allocate.
#pragma once
#include <cstdint>

constexpr uint32_t STREAM_BYTES = 8u << 20;    // per picture
constexpr uint32_t STATIC_BYTES = 2u << 20;    // for the whole run
constexpr int32_t STATIC_GEOMETRY_MAX = 64;    // handles

// Makes both buffer objects (and the persistent mapping where the driver offers it). Called by
// setup_graphics after the window exists; the first use makes them too, for tests that build
// their own window. Running it again does nothing.
void create_draw_buffers();

// ---- per-picture vertices -----------------------------------------------------------------
// Where `bytes` may be written this picture. `offset` is the place in the stream buffer object
// (what the gl*Pointer calls take while it is bound). A picture that uses up its share is an
// error that stream_overflows counts and a debug build stops on; a release build goes on in the
// next region. Data is null (and bytes 0) only for a single request larger than STREAM_BYTES.
struct StreamSpan {
    uint8_t* data;
    uint32_t offset;
    uint32_t bytes;
};
StreamSpan stream_reserve(uint32_t bytes);

// Makes the written span visible to OpenGL and binds the stream buffer as GL_ARRAY_BUFFER.
// Returns the pointer value the gl*Pointer calls take for the span's first byte, never null for
// a span that was granted (no span starts at offset 0), so null means refused. Callers draw
// and then call release_vertex_buffer(), because client arrays and immediate mode elsewhere
// expect no array buffer bound.
const void* stream_use(const StreamSpan& span);

// Called by every screen right after its buffer swap: the next picture writes from offset zero
// again, in the next of the regions the buffer rotates through, so a picture never overwrites
// one that the driver may still be reading.
void stream_picture_done();

// Bytes written into the current picture so far, the largest picture so far, and the reserves
// refused because a picture ran out (each a programming error).
uint32_t stream_bytes_used();
uint32_t stream_high_water();
uint32_t stream_overflows();

// ---- geometry made at start-up ------------------------------------------------------------
// Copies `bytes` into the static buffer and returns its handle (>= 0); -1 when the buffer or the
// handle table is full (a programming error, reported like a stream overflow).
int32_t make_static_geometry(const void* data, uint32_t bytes);
// Binds the static buffer as GL_ARRAY_BUFFER and returns the pointer value for the geometry's
// first byte (never null). Callers draw and then call release_vertex_buffer().
const void* static_geometry_use(int32_t handle);

void release_vertex_buffer();

// Where the point (x, y, 0) of a model-view frame lands in the window, in pixels, under the
// given matrices (as glGetFloatv returns them) and viewport: for a layer that lines its texture
// coordinates up with the pixels a quad covers (the level picture's window copy, the feedback).
void window_point(double x, double y, const float model_view[16], const float projection[16],
                  const int32_t viewport[4], double out[2]);

// Whether the current context lists the OpenGL extension `name` (a whole word of its list).
bool has_gl_extension(const char* name);

// Whether stream writes go straight into a persistently mapped buffer (else each span is copied
// in with glBufferSubData when it is used: plain OpenGL 2.1).
bool stream_is_mapped();

// ---- colours per vertex -------------------------------------------------------------------
// Many pieces of different colours go out in one draw by giving each vertex its colour and
// letting GL_COLOR_MATERIAL carry it into the diffuse material, which lights them exactly as
// glMaterialfv would. vertex_colours_on switches that on and returns the current colour;
// vertex_colours_off switches it off and puts that colour back. The material keeps the last
// colour sent, as if it had been set with glMaterialfv.
struct KeptColour {
    float rgba[4];
};
KeptColour vertex_colours_on();
void vertex_colours_off(const KeptColour& kept);
