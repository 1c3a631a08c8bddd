// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/buffered_backend.cpp: the game's back-end: every batch drawn from the stream buffer
// with one glDrawArrays, cubes collected into batches (gfx/cube_batch.cpp); and the choice of
// back-end.
#include <GL/gl.h>

#include "gfx/cube_batch.h"
#include "gfx/draw_backend.h"
#include "gfx/draw_buffers.h"
#include "gfx/draw_vertex.h"
#include "gfx/textures.h"

TextureDetailScope::TextureDetailScope(TextureDetail detail)
    : detail_(draw_backend().traits.texture_detail ? detail : DETAIL_AS_MADE) {
    switch (detail_) {
    case DETAIL_AS_MADE:
        break;
    case DETAIL_NEARER_LEVEL:
        min_filter_ = swap_blended_mip_filter(GL_LINEAR_MIPMAP_NEAREST);
        break;
    case DETAIL_NEAREST_TEXEL:
        min_filter_ = swap_blended_mip_filter(GL_NEAREST_MIPMAP_NEAREST);
        break;
    case DETAIL_MAGNIFIED:
        min_filter_ = swap_texture_filter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        break;
    case DETAIL_BLOCKY:
        mag_filter_ = swap_texture_filter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        min_filter_ = swap_texture_filter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        break;
    }
}

TextureDetailScope::~TextureDetailScope() {
    if (detail_ == DETAIL_AS_MADE) return;
    if (detail_ == DETAIL_NEARER_LEVEL || detail_ == DETAIL_NEAREST_TEXEL) {
        swap_texture_filter(GL_TEXTURE_MIN_FILTER, min_filter_);
        return;
    }
    swap_texture_filter(GL_TEXTURE_MIN_FILTER, min_filter_);
    if (detail_ == DETAIL_BLOCKY) swap_texture_filter(GL_TEXTURE_MAG_FILTER, mag_filter_);
}

namespace {

class BufferedBackend final : public DrawBackend {
public:
    BufferedBackend() : DrawBackend(BackendTraits{true, true, true, true}) {}

    DrawVertex* reserve(int32_t max_vertices, StreamSpan& span) override {
        span = stream_reserve(static_cast<uint32_t>(max_vertices) * sizeof(DrawVertex));
        return reinterpret_cast<DrawVertex*>(span.data);
    }

    // The one draw sequence of this back-end: every batch, the cube batch's too.
    void draw(const DrawBatch& batch) override {
        if (batch.vertices == nullptr || batch.count <= 0) return;
        const KeptColour kept = batch.colour == COLOUR_LIGHTS ? vertex_colours_on() : KeptColour{};
        {
            const TextureDetailScope detail(batch.detail);
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, stream_use(batch.span));
            if (batch.colour == COLOUR_CURRENT) glDisableClientState(GL_COLOR_ARRAY);
            glDrawArrays(batch.mode, 0, batch.count);
            glPopClientAttrib();
            release_vertex_buffer();   // after the pop, which brings back the binding of the push
        }
        // The arrays leave the current attributes undefined; immediate mode leaves the last
        // vertex's (for COLOUR_LIGHTS the material keeps its colour, the current one goes back).
        const DrawVertex& last = batch.vertices[batch.count - 1];
        glTexCoord2f(last.s, last.t);
        glNormal3f(last.nx, last.ny, last.nz);
        if (batch.colour != COLOUR_CURRENT) glColor4f(last.r, last.g, last.b, last.a);
        if (batch.colour == COLOUR_LIGHTS) vertex_colours_off(kept);
    }

    void cube(float s) override { cube_batch::collect(s); }
    void flush_cubes() override { cube_batch::draw_pending(); }
    void cube_batch_opened(TextureDetail detail) override { cube_batch::open(detail); }
    void cube_batch_closed() override { cube_batch::close(); }
};

BufferedBackend buffered;
DrawBackend* current = &buffered;

}  // namespace

DrawBackend& draw_backend() { return *current; }
DrawBackend& buffered_backend() { return buffered; }

void set_draw_backend(DrawBackend& backend) {
    if (&backend == current) return;
    current->flush_cubes();
    current = &backend;
}

