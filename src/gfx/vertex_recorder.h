// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/vertex_recorder.h: immediate-mode drawing without immediate mode. Between begin and
// end, callers send texture coordinates, colours, normals and vertices as they would between
// glBegin and glEnd. On the literal path the calls go straight to OpenGL; on the game's path the
// vertices are written into the stream buffer, each with the attributes current at the time (what
// was current before begin counts, as in immediate mode), and drawn with one glDrawArrays at
// end. Afterwards the current colour, normal and texture coordinate are the last ones sent, as
// after glEnd.
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/draw_buffers.h"

class VertexRecorder {
public:
    // `max_vertices` bounds what this primitive sends (a debug check holds callers to it).
    void begin(GLenum mode, int32_t max_vertices);
    void end();

    void tex(float s, float t) {
        if (literal_) glTexCoord2f(s, t);
        current_.s = s;
        current_.t = t;
    }
    void colour(float r, float g, float b, float a) {
        if (literal_) glColor4f(r, g, b, a);
        current_.r = r;
        current_.g = g;
        current_.b = b;
        current_.a = a;
    }
    void normal(float x, float y, float z) {
        if (literal_) glNormal3f(x, y, z);
        current_.nx = x;
        current_.ny = y;
        current_.nz = z;
    }
    void vertex(float x, float y, float z = 0.0f);

private:
    // One vertex as glInterleavedArrays(GL_T2F_C4F_N3F_V3F) reads it.
    struct Vertex {
        float s, t;
        float r, g, b, a;
        float nx, ny, nz;
        float x, y, z;
    };
    bool literal_ = true;
    GLenum mode_ = GL_POINTS;
    Vertex current_ = {};
    StreamSpan span_ = {nullptr, 0, 0};
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
