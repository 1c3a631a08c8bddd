// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/vertex_recorder.cpp: batches written vertex by vertex into the back-end's room.
#include "gfx/vertex_recorder.h"

#include <cassert>

void VertexRecorder::begin(GLenum mode, int32_t max_vertices, bool colours_light, TextureDetail detail) {
    batch_ = DrawBatch{mode, nullptr, 0, StreamSpan{nullptr, 0, 0}, COLOUR_CURRENT, detail};
    colours_light_ = colours_light;
    coloured_ = false;
    vertices_ = draw_backend().reserve(max_vertices, batch_.span);
    capacity_ = vertices_ != nullptr ? max_vertices : 0;
    // What is current before the first call counts for every vertex that does not set it.
    float v[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, v);
    current_.s = v[0];
    current_.t = v[1];
    glGetFloatv(GL_CURRENT_COLOR, v);
    current_.r = v[0];
    current_.g = v[1];
    current_.b = v[2];
    current_.a = v[3];
    glGetFloatv(GL_CURRENT_NORMAL, v);
    current_.nx = v[0];
    current_.ny = v[1];
    current_.nz = v[2];
}

void VertexRecorder::vertex(float x, float y, float z) {
    assert(vertices_ == nullptr || batch_.count < capacity_);
    if (batch_.count >= capacity_) return;
    DrawVertex& v = vertices_[batch_.count++];
    v = current_;
    v.x = x;
    v.y = y;
    v.z = z;
}

void VertexRecorder::end() {
    batch_.vertices = vertices_;
    batch_.colour = colours_light_ ? COLOUR_LIGHTS : coloured_ ? COLOUR_PER_VERTEX : COLOUR_CURRENT;
    if (batch_.count > 0) draw_backend().draw(batch_);
    // What the calls left current, which the back-end's draw does not know: those after the last
    // vertex, and those of a batch that sent no vertex at all.
    glTexCoord2f(current_.s, current_.t);
    glNormal3f(current_.nx, current_.ny, current_.nz);
    if (batch_.colour == COLOUR_PER_VERTEX) glColor4f(current_.r, current_.g, current_.b, current_.a);
    vertices_ = nullptr;
    capacity_ = 0;
}
