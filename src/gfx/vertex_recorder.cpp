// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/vertex_recorder.cpp: immediate-mode drawing recorded into the stream buffer.
#include "gfx/vertex_recorder.h"

#include <cassert>

#include "gfx/meshes.h"

void VertexRecorder::begin(GLenum mode, int32_t max_vertices) {
    mode_ = mode;
    count_ = 0;
    literal_ = cube_path() == CUBE_PATH_LITERAL;
    if (!literal_) {
        span_ = stream_reserve(static_cast<uint32_t>(max_vertices) * sizeof(Vertex));
        literal_ = span_.data == nullptr;   // a refused span still draws, the old way
        capacity_ = max_vertices;
    }
    if (literal_) {
        glBegin(mode);
        return;
    }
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
    if (literal_) {
        glVertex3f(x, y, z);
        return;
    }
    assert(count_ < capacity_);
    if (count_ >= capacity_) return;
    Vertex v = current_;
    v.x = x;
    v.y = y;
    v.z = z;
    reinterpret_cast<Vertex*>(span_.data)[count_++] = v;
}

void VertexRecorder::end() {
    if (literal_) {
        glEnd();
        return;
    }
    if (count_ > 0) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glInterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, stream_use(span_));
        glDrawArrays(mode_, 0, count_);
        glPopClientAttrib();
        release_vertex_buffer();
    }
    // The arrays leave the current values undefined; immediate mode leaves the last ones sent.
    glTexCoord2f(current_.s, current_.t);
    glColor4f(current_.r, current_.g, current_.b, current_.a);
    glNormal3f(current_.nx, current_.ny, current_.nz);
}
