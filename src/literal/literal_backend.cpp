// SPDX-License-Identifier: GPL-3.0-or-later
// src/literal/literal_backend.cpp: the immediate-mode back-end, the reference of every picture.
#include "literal/literal_backend.h"

#include <GL/gl.h>

#include <cassert>

#include "gfx/cube_layout.h"
#include "gfx/draw_buffers.h"

namespace {

// One batch's vertices, written by the layer and sent at once: the largest batch of any picture
// (the screen feedback's grid without its shader) fits.
constexpr int32_t LITERAL_BATCH_VERTICES = 1 << 16;
DrawVertex batch_room[LITERAL_BATCH_VERTICES];

void send(const DrawVertex& v, bool coloured) {
    glTexCoord2f(v.s, v.t);
    if (coloured) glColor4f(v.r, v.g, v.b, v.a);
    glNormal3f(v.nx, v.ny, v.nz);
    glVertex3f(v.x, v.y, v.z);
}

// The cube as the program has always sent it: the four side faces as one quad strip, each normal
// holding until the next one, then the top and bottom as quads; colour and material as current.
void send_corner(const CubeCorner& corner, float h) {
    const float* n = CUBE_NORMALS[corner.normal];
    glNormal3f(n[0], n[1], n[2]);
    glTexCoord2f(corner.s, corner.t);
    glVertex3f(corner.x * h, corner.y * h, corner.z * h);
}

void send_cube(float s) {
    const float h = s * 0.5f;
    glBegin(GL_QUAD_STRIP);
    for (const auto& at : CUBE_STRIP) send_corner(CUBE_LAYOUT[at[0]][at[1]], h);
    glEnd();
    glBegin(GL_QUADS);
    for (int face = 4; face < CUBE_FACES; ++face)
        for (const CubeCorner& corner : CUBE_LAYOUT[face]) send_corner(corner, h);
    glEnd();
}

class LiteralBackend final : public DrawBackend {
public:
    LiteralBackend() : DrawBackend(BackendTraits{false, false, false, false}) {}

    DrawVertex* reserve(int32_t max_vertices, StreamSpan& span) override {
        span = StreamSpan{nullptr, 0, 0};
        assert(max_vertices <= LITERAL_BATCH_VERTICES);
        return max_vertices <= LITERAL_BATCH_VERTICES ? batch_room : nullptr;
    }

    void draw(const DrawBatch& batch) override {
        const KeptColour kept = batch.colour == COLOUR_LIGHTS ? vertex_colours_on() : KeptColour{};
        const bool coloured = batch.colour != COLOUR_CURRENT;
        glBegin(batch.mode);
        for (int32_t i = 0; i < batch.count; ++i) send(batch.vertices[i], coloured);
        glEnd();
        if (batch.colour == COLOUR_LIGHTS) vertex_colours_off(kept);
    }

    void cube(float s) override { send_cube(s); }
    void flush_cubes() override {}
    void cube_batch_opened(TextureDetail) override {}
    void cube_batch_closed() override {}
};

LiteralBackend literal;

}  // namespace

DrawBackend& literal_backend() { return literal; }

void select_draw_path(DrawPath path) {
    set_draw_backend(path == DrawPath::LITERAL ? literal_backend() : buffered_backend());
}

DrawPath selected_draw_path() { return &draw_backend() == &literal ? DrawPath::LITERAL : DrawPath::GAME; }
