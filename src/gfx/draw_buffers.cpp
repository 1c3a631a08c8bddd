// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/draw_buffers.cpp: the static and the stream vertex buffer objects of the buffered
// back-end.
#define GL_GLEXT_PROTOTYPES 1
#include "gfx/draw_buffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The stream buffer holds this many pictures' regions and a picture takes the next one, so the
// driver may still read the last two pictures while the third is written.
constexpr uint32_t STREAM_REGIONS = 3;
constexpr uint32_t STREAM_ALIGN = 16;
// The first bytes of each buffer object are never handed out. A span or a piece of geometry at
// offset 0 would be named by a null pointer value, and callers rightly read a null pointer as a
// refused span: the first span of a picture in the first region would silently not be drawn.
constexpr uint32_t LEAD_IN = STREAM_ALIGN;

GLuint stream_buffer = 0;
GLuint static_buffer = 0;
bool made = false;
uint8_t* mapped = nullptr;              // the whole stream buffer, when persistently mapped
uint8_t staging[STREAM_BYTES];          // one picture's writes, when not mapped
uint32_t region = 0;                    // the picture's region, 0..STREAM_REGIONS-1
uint32_t used = 0;                      // bytes reserved in the picture's region
uint32_t high_water = 0;
uint32_t overflows = 0;

struct StaticGeometry {
    uint32_t offset;
    uint32_t bytes;
};
StaticGeometry static_table[STATIC_GEOMETRY_MAX];
int32_t static_count = 0;
uint32_t static_used = 0;

void report(const char* what) {
    ++overflows;
    if (overflows == 1) std::fprintf(stderr, "kolvane3000: %s\n", what);
    assert(!"vertex buffer space used up");
}

}  // namespace

bool has_gl_extension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr) return false;
    const size_t length = std::strlen(name);
    // A whole word of the list: GL_ARB_texture_float must not match GL_ARB_texture_float_linear.
    for (const char* p = std::strstr(all, name); p != nullptr; p = std::strstr(p + length, name))
        if ((p == all || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

void window_point(double x, double y, const float model_view[16], const float projection[16],
                  const int32_t viewport[4], double out[2]) {
    double eye[4];
    for (int r = 0; r < 4; ++r) eye[r] = model_view[r] * x + model_view[4 + r] * y + model_view[12 + r];
    double clip[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) clip[r] += projection[4 * k + r] * eye[k];
    out[0] = viewport[0] + (clip[0] / clip[3] + 1.0) * 0.5 * viewport[2];
    out[1] = viewport[1] + (clip[1] / clip[3] + 1.0) * 0.5 * viewport[3];
}

void create_draw_buffers() {
    if (made) return;
    made = true;
    const GLsizeiptr stream_size = static_cast<GLsizeiptr>(STREAM_BYTES) * STREAM_REGIONS + LEAD_IN;
    glGenBuffers(1, &stream_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    if (has_gl_extension("GL_ARB_buffer_storage")) {
        // Written by the CPU while the driver may read other regions: coherent, never remapped.
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glBufferStorage(GL_ARRAY_BUFFER, stream_size, nullptr, flags);
        mapped = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, stream_size, flags));
    }
    if (mapped == nullptr) {
        if (stream_buffer != 0) glDeleteBuffers(1, &stream_buffer);
        glGenBuffers(1, &stream_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
        glBufferData(GL_ARRAY_BUFFER, stream_size, nullptr, GL_STREAM_DRAW);
    }
    glGenBuffers(1, &static_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, static_buffer);
    glBufferData(GL_ARRAY_BUFFER, STATIC_BYTES + LEAD_IN, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool stream_is_mapped() { return mapped != nullptr; }

StreamSpan stream_reserve(uint32_t bytes) {
    create_draw_buffers();
    if (bytes > STREAM_BYTES) {
        report("one draw asked for more vertices than the stream buffer holds");
        return StreamSpan{nullptr, 0, 0};
    }
    uint32_t start = (used + STREAM_ALIGN - 1) / STREAM_ALIGN * STREAM_ALIGN;
    if (start > STREAM_BYTES - bytes) {
        // A picture that wrote more than its share, or a screen that never said its picture
        // was done: an error all the same, but the draw goes on from the next region.
        report("a picture wrote more vertices than the stream buffer holds");
        stream_picture_done();
        start = 0;
    }
    used = start + bytes;
    if (used > high_water) high_water = used;
    const uint32_t offset = LEAD_IN + region * STREAM_BYTES + start;
    uint8_t* data = mapped != nullptr ? mapped + offset : staging + start;
    return StreamSpan{data, offset, bytes};
}

const void* stream_use(const StreamSpan& span) {
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    if (mapped == nullptr && span.bytes != 0)
        glBufferSubData(GL_ARRAY_BUFFER, span.offset, span.bytes, span.data);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(span.offset));
}

void stream_picture_done() {
    used = 0;
    region = (region + 1) % STREAM_REGIONS;
}

uint32_t stream_bytes_used() { return used; }
uint32_t stream_high_water() { return high_water; }
uint32_t stream_overflows() { return overflows; }

int32_t make_static_geometry(const void* data, uint32_t bytes) {
    create_draw_buffers();
    const uint32_t start = (static_used + STREAM_ALIGN - 1) / STREAM_ALIGN * STREAM_ALIGN;
    if (static_count == STATIC_GEOMETRY_MAX || bytes > STATIC_BYTES || start > STATIC_BYTES - bytes) {
        report("the static geometry does not fit its buffer");
        return -1;
    }
    glBindBuffer(GL_ARRAY_BUFFER, static_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, LEAD_IN + start, bytes, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    static_table[static_count] = StaticGeometry{LEAD_IN + start, bytes};
    static_used = start + bytes;
    return static_count++;
}

const void* static_geometry_use(int32_t handle) {
    assert(handle >= 0 && handle < static_count);
    glBindBuffer(GL_ARRAY_BUFFER, static_buffer);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_table[handle].offset));
}

void release_vertex_buffer() { glBindBuffer(GL_ARRAY_BUFFER, 0); }

KeptColour vertex_colours_on() {
    KeptColour kept;
    glGetFloatv(GL_CURRENT_COLOR, kept.rgba);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    return kept;
}

void vertex_colours_off(const KeptColour& kept) {
    glDisable(GL_COLOR_MATERIAL);
    glColor4fv(kept.rgba);
}
