// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/vertex_recorder.h: how a layer describes a batch. Between begin and end, callers send
// texture coordinates, colours, normals and vertices as they would between glBegin and glEnd;
// each vertex is written with the attributes current at the time (what was current before begin
// counts, as in immediate mode) into room the back-end gives, and end hands the batch to the
// back-end (gfx/draw_backend.h), which draws it with the OpenGL state of that moment.
// As in immediate mode, a batch that never sends a colour is drawn in one colour, the current one
// (COLOUR_CURRENT); one that does gives every vertex its own (COLOUR_PER_VERTEX, or COLOUR_LIGHTS
// when its colours light it). Afterwards the current colour, normal and texture coordinate are
// the last ones sent, as after glEnd (the colour not, for a batch whose colours light it).
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/draw_backend.h"

class VertexRecorder {
public:
    // `max_vertices` bounds what this batch sends (a debug check holds callers to it).
    // `colours_light`: with lighting on, each vertex's colour is its diffuse material.
    void begin(GLenum mode, int32_t max_vertices, bool colours_light = false,
               TextureDetail detail = DETAIL_AS_MADE);
    void end();

    void tex(float s, float t) {
        current_.s = s;
        current_.t = t;
    }
    void colour(float r, float g, float b, float a) {
        coloured_ = true;
        current_.r = r;
        current_.g = g;
        current_.b = b;
        current_.a = a;
    }
    void normal(float x, float y, float z) {
        current_.nx = x;
        current_.ny = y;
        current_.nz = z;
    }
    void vertex(float x, float y, float z = 0.0f);

private:
    DrawBatch batch_ = {};
    DrawVertex* vertices_ = nullptr;
    DrawVertex current_ = {};
    int32_t capacity_ = 0;
    bool colours_light_ = false;
    bool coloured_ = false;   // a colour was sent since begin
};
