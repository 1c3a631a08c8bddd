// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/cube_batch.cpp: the buffered back-end's cubes: collected per batch, transformed on the
// CPU, hidden faces left out, handed to the back-end's draw bucket by bucket.
#include "gfx/cube_batch.h"

#include <GL/gl.h>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/cube_layout.h"
#include "gfx/draw_buffers.h"
#include "gfx/draw_vertex.h"
#include "gfx/vertex_recorder.h"

namespace {

using BatchVertex = DrawVertex;

constexpr int BATCH_CUBES = 4096;
BatchVertex batch[BATCH_CUBES * CUBE_FACES * FACE_VERTICES];   // made once, never per frame
int batch_vertices = 0;
int batch_depth = 0;
TextureDetail batch_detail = DETAIL_AS_MADE;   // chosen by the outermost begin_cube_batch

// What every cube of the pending batch shares, read when its first cube arrives.
struct BatchState {
    bool open;           // a first cube has set the fields below
    bool alone;          // feedback or selection mode: cubes go out one by one, in order
    bool lighting;       // colour from the diffuse material, else from the current colour
    bool hide_faces;     // depth-tested, depth-writing, unblended fill: hidden faces may go
    GLint texture;
    float projection[16];
};
BatchState state = {};
CubeBatchCounts counts = {};

// The state a pending batch will be drawn with, other than what may change between its cubes.
// A change while cubes wait would draw them with the wrong state, so the checks compare it at
// every cube and at the flush.
struct BatchFixedState {
    GLboolean blend, depth_test, depth_mask, cull, stipple, alpha_test, texturing, normalize, fog;
    GLint blend_source, blend_destination, depth_function, polygon_mode[2], shade_model;
    GLboolean colour_mask[4];
    float ambient[4];
    float projection[16];
    GLint viewport[4];
};
BatchFixedState fixed_state = {};
bool checks_on =
#ifdef NDEBUG
    false;
#else
    true;
#endif
uint32_t breaks = 0;
char first_break[128] = "";

void read_fixed_state(BatchFixedState& f) {
    std::memset(&f, 0, sizeof f);   // the padding too: states are compared byte by byte
    f.blend = glIsEnabled(GL_BLEND);
    f.depth_test = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &f.depth_mask);
    f.cull = glIsEnabled(GL_CULL_FACE);
    f.stipple = glIsEnabled(GL_POLYGON_STIPPLE);
    f.alpha_test = glIsEnabled(GL_ALPHA_TEST);
    f.texturing = glIsEnabled(GL_TEXTURE_2D);
    f.normalize = glIsEnabled(GL_NORMALIZE);
    f.fog = glIsEnabled(GL_FOG);
    glGetIntegerv(GL_BLEND_SRC, &f.blend_source);
    glGetIntegerv(GL_BLEND_DST, &f.blend_destination);
    glGetIntegerv(GL_DEPTH_FUNC, &f.depth_function);
    glGetIntegerv(GL_POLYGON_MODE, f.polygon_mode);
    glGetIntegerv(GL_SHADE_MODEL, &f.shade_model);
    glGetBooleanv(GL_COLOR_WRITEMASK, f.colour_mask);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, f.ambient);
    glGetFloatv(GL_PROJECTION_MATRIX, f.projection);
    glGetIntegerv(GL_VIEWPORT, f.viewport);
}

// Compares the state now with the state the pending batch was opened with.
void check_fixed_state(const char* where) {
    if (!checks_on || !state.open) return;
    BatchFixedState now;
    read_fixed_state(now);
    if (std::memcmp(&now, &fixed_state, sizeof now) == 0) return;
    ++breaks;
    if (breaks == 1)
        std::snprintf(first_break, sizeof first_break, "state changed under a pending cube batch (%s)", where);
    assert(!"state changed under a pending cube batch: flush_cube_batch() first");
}

// Opaque, depth-tested cubes show the same whichever of them is drawn first (only where two
// meet at exactly the same depth could the order tell), so such a batch keeps one bucket of
// faces per texture and draws bucket after bucket instead of breaking at every texture change.
constexpr int MAX_BUCKETS = 16;
constexpr int BATCH_FACES = BATCH_CUBES * CUBE_FACES;
GLint bucket_texture[MAX_BUCKETS];
int bucket_faces[MAX_BUCKETS];
int bucket_count = 0;
int current_bucket = 0;
uint8_t face_bucket[BATCH_FACES];

// The cubes of the pending batch: where their faces start, how many there are and how near the
// cube's centre lies (eye z, larger is nearer). Opaque batches go out nearest first, so that
// hidden fragments fail the depth test before they are textured.
int cube_first_face[BATCH_CUBES];
uint8_t cube_face_count[BATCH_CUBES];
float cube_nearness[BATCH_CUBES];
uint16_t cube_order[BATCH_CUBES];
int batch_cubes = 0;
BatchVertex sorted[BATCH_CUBES * CUBE_FACES * FACE_VERTICES];   // the faces bucket by bucket

// The bucket of a texture, a new one if there is room; -1 when there is none.
int bucket_of(GLint texture) {
    for (int b = 0; b < bucket_count; ++b)
        if (bucket_texture[b] == texture) return b;
    if (bucket_count == MAX_BUCKETS) return -1;
    bucket_texture[bucket_count] = texture;
    bucket_faces[bucket_count] = 0;
    return bucket_count++;
}

inline int corner_index(int x, int y, int z) { return (x > 0 ? 4 : 0) + (y > 0 ? 2 : 0) + (z > 0 ? 1 : 0); }

void capture_state() {
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    state.alone = mode != GL_RENDER;
    state.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    GLint polygon_mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    GLint depth_function = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_function);
    // A face turned away from the viewer lies behind its own cube's front faces, so with this
    // state it never shows; with blending, without depth writes or with culling it might.
    state.hide_faces = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE && depth_writes == GL_TRUE &&
                       glIsEnabled(GL_BLEND) == GL_FALSE && glIsEnabled(GL_CULL_FACE) == GL_FALSE &&
                       polygon_mode[0] == GL_FILL && polygon_mode[1] == GL_FILL &&
                       (depth_function == GL_LESS || depth_function == GL_LEQUAL);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
    glGetFloatv(GL_PROJECTION_MATRIX, state.projection);
    if (checks_on) read_fixed_state(fixed_state);
    bucket_count = 0;
    current_bucket = bucket_of(state.texture);
    state.open = true;
}

// The inverse of the upper 3 x 3 of a column-major 4 x 4 matrix, transposed: what OpenGL turns
// normals with. False when the matrix has no inverse.
bool normal_matrix(const float* m, float out[9], float& determinant) {
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    determinant = a * c00 + b * c01 + c * c02;
    if (determinant == 0.0f) return false;
    const float k = 1.0f / determinant;
    // Row-major rows of the inverse transpose: the cofactor matrix over the determinant.
    out[0] = c00 * k;
    out[1] = c01 * k;
    out[2] = c02 * k;
    out[3] = (c * h - b * i) * k;
    out[4] = (a * i - c * g) * k;
    out[5] = (b * g - a * h) * k;
    out[6] = (b * f - c * e) * k;
    out[7] = (c * d - a * f) * k;
    out[8] = (a * e - b * d) * k;
    return true;
}

void draw_batch() {
    check_fixed_state("at the flush");
    if (batch_vertices == 0) {
        state.open = false;
        return;
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();   // the vertices are in eye coordinates already
    const BatchVertex* vertices = batch;
    int first_face[MAX_BUCKETS];
    if (state.hide_faces && batch_cubes > 1) {
        // Bucket by bucket, nearest cube first; with the depth test on and nothing blended only
        // fragments at exactly the same depth could tell the order.
        for (int c = 0; c < batch_cubes; ++c) cube_order[c] = static_cast<uint16_t>(c);
        std::sort(cube_order, cube_order + batch_cubes, [](uint16_t a, uint16_t b) {
            const int bucket_a = face_bucket[cube_first_face[a]];
            const int bucket_b = face_bucket[cube_first_face[b]];
            if (bucket_a != bucket_b) return bucket_a < bucket_b;
            if (cube_nearness[a] != cube_nearness[b]) return cube_nearness[a] > cube_nearness[b];
            return a < b;
        });
        int next = 0;
        for (int b = 0; b < bucket_count; ++b) {
            first_face[b] = next;
            next += bucket_faces[b];
        }
        int face = 0;
        for (int k = 0; k < batch_cubes; ++k) {
            const int c = cube_order[k];
            std::memcpy(&sorted[face * FACE_VERTICES], &batch[cube_first_face[c] * FACE_VERTICES],
                        sizeof(BatchVertex) * FACE_VERTICES * cube_face_count[c]);
            face += cube_face_count[c];
        }
        vertices = sorted;
    } else if (bucket_count > 1) {
        // Faces in bucket order, each bucket keeping the order its faces came in.
        int next = 0;
        for (int b = 0; b < bucket_count; ++b) {
            first_face[b] = next;
            next += bucket_faces[b];
        }
        int place[MAX_BUCKETS];
        std::memcpy(place, first_face, sizeof place);
        const int faces = batch_vertices / FACE_VERTICES;
        for (int f = 0; f < faces; ++f) {
            std::memcpy(&sorted[place[face_bucket[f]]++ * FACE_VERTICES], &batch[f * FACE_VERTICES],
                        sizeof(BatchVertex) * FACE_VERTICES);
        }
        vertices = sorted;
    } else {
        first_face[0] = 0;
    }
    const uint32_t bytes = static_cast<uint32_t>(sizeof(BatchVertex)) * static_cast<uint32_t>(batch_vertices);
    const StreamSpan span = stream_reserve(bytes);
    if (span.data != nullptr) std::memcpy(span.data, vertices, bytes);
    // Each bucket is one batch of the back-end: its texture bound, its faces' colour their
    // diffuse material (or, unlit, their colour).
    for (int b = 0; span.data != nullptr && b < bucket_count; ++b) {
        if (bucket_faces[b] == 0) continue;
        const uint32_t first = static_cast<uint32_t>(first_face[b] * FACE_VERTICES);
        const int32_t count = bucket_faces[b] * FACE_VERTICES;
        const uint32_t skip = first * static_cast<uint32_t>(sizeof(BatchVertex));
        const StreamSpan part{span.data + skip, span.offset + skip,
                              static_cast<uint32_t>(count) * static_cast<uint32_t>(sizeof(BatchVertex))};
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bucket_texture[b]));
        buffered_backend().draw(DrawBatch{GL_QUADS, vertices + first, count, part,
                                          state.lighting ? COLOUR_LIGHTS : COLOUR_PER_VERTEX,
                                          bucket_texture[b] != 0 ? batch_detail : DETAIL_AS_MADE});
        ++counts.draws;
    }
    glPopMatrix();
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // The literal back-end leaves the bottom face's normal and last texture coordinate current.
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    counts.faces += static_cast<uint32_t>(batch_vertices / FACE_VERTICES);
    batch_vertices = 0;
    batch_cubes = 0;
    state.open = false;
}

// Collects one cube of edge s with the current matrix, colour and texture. False when the cube
// has to go out alone instead.
bool collect_cube(float s) {
    check_fixed_state("at a cube");
    if (state.open) {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        if ((glIsEnabled(GL_LIGHTING) == GL_TRUE) != state.lighting) {
            draw_batch();
        } else if (texture != state.texture) {
            const int bucket = state.hide_faces ? bucket_of(texture) : -1;
            if (bucket < 0) {
                draw_batch();
            } else {
                state.texture = texture;
                current_bucket = bucket;
            }
        }
    }
    if (!state.open) capture_state();
    if (state.alone) return false;
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Only affine model-view matrices (all the game builds) are turned here.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) {
        draw_batch();   // what came before goes first
        return false;
    }
    float colour[4];
    if (state.lighting)
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    else
        glGetFloatv(GL_CURRENT_COLOR, colour);
    ++counts.cubes;

    // The eight corners in eye and clip coordinates.
    const float h = s * 0.5f;
    float eye[8][3];
    float clip[8][4];
    const float* p = state.projection;
    uint32_t outside_all = 0x3F;   // a clip plane every corner lies beyond
    bool before_near = false;      // some corner lies in front of the near plane (or behind the eye)
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            for (int z = 0; z < 2; ++z) {
                const float ox = x ? h : -h, oy = y ? h : -h, oz = z ? h : -h;
                float* e = eye[x * 4 + y * 2 + z];
                e[0] = m[0] * ox + m[4] * oy + m[8] * oz + m[12];
                e[1] = m[1] * ox + m[5] * oy + m[9] * oz + m[13];
                e[2] = m[2] * ox + m[6] * oy + m[10] * oz + m[14];
                float* c = clip[x * 4 + y * 2 + z];
                for (int r = 0; r < 4; ++r) c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r];
                uint32_t outside = 0;
                if (c[0] < -c[3]) outside |= 1;
                if (c[0] > c[3]) outside |= 2;
                if (c[1] < -c[3]) outside |= 4;
                if (c[1] > c[3]) outside |= 8;
                if (c[2] < -c[3]) outside |= 16;
                if (c[2] > c[3]) outside |= 32;
                outside_all &= outside;
                if (c[3] <= 0.0f || c[2] < -c[3]) before_near = true;
            }
        }
    }
    if (outside_all != 0) {   // wholly outside the view: nothing of it would be drawn
        ++counts.culled;
        return true;
    }
    float n[9];
    float determinant = 0.0f;
    if (!normal_matrix(m, n, determinant)) {
        // No inverse: OpenGL turns normals with the identity then.
        for (int k = 0; k < 9; ++k) n[k] = (k % 4 == 0) ? 1.0f : 0.0f;
    }
    // The columns of the inverse transpose are the turned x, y and z normals.
    const float axis_normals[6][3] = {
        {n[2], n[5], n[8]}, {n[0], n[3], n[6]}, {-n[2], -n[5], -n[8]},
        {-n[0], -n[3], -n[6]}, {n[1], n[4], n[7]}, {-n[1], -n[4], -n[7]},
    };
    // Faces may be left out only when the whole cube lies behind the near plane and the matrix
    // keeps or mirrors its shape (not when it flattens it).
    const bool may_hide = state.hide_faces && !before_near && determinant != 0.0f;
    if (batch_vertices + CUBE_FACES * FACE_VERTICES > BATCH_CUBES * CUBE_FACES * FACE_VERTICES ||
        batch_cubes == BATCH_CUBES) {
        const BatchState kept = state;
        draw_batch();
        state = kept;
        bucket_count = 0;
        current_bucket = bucket_of(state.texture);
    }
    const int first_face = batch_vertices / FACE_VERTICES;
    for (const auto& face : CUBE_LAYOUT) {
        if (may_hide) {
            // Twice the signed area of the face in normalised device coordinates; outward faces
            // wind counter-clockwise, mirrored matrices turn that round.
            float area = 0.0f;
            for (int k = 0; k < FACE_VERTICES; ++k) {
                const float* a = clip[corner_index(face[k].x, face[k].y, face[k].z)];
                const CubeCorner& nb = face[(k + 1) % FACE_VERTICES];
                const float* b = clip[corner_index(nb.x, nb.y, nb.z)];
                area += (a[0] / a[3]) * (b[1] / b[3]) - (b[0] / b[3]) * (a[1] / a[3]);
            }
            if (determinant < 0.0f) area = -area;
            if (area < -1e-5f) continue;   // clearly turned away; doubtful faces are sent
        }
        face_bucket[batch_vertices / FACE_VERTICES] = static_cast<uint8_t>(current_bucket);
        ++bucket_faces[current_bucket];
        for (const CubeCorner& corner : face) {
            const float* e = eye[corner_index(corner.x, corner.y, corner.z)];
            const float* nn = axis_normals[corner.normal];
            batch[batch_vertices++] = {corner.s, corner.t, colour[0], colour[1], colour[2], colour[3],
                                       nn[0], nn[1], nn[2], e[0], e[1], e[2]};
        }
    }
    const int faces = batch_vertices / FACE_VERTICES - first_face;
    if (faces > 0) {
        cube_first_face[batch_cubes] = first_face;
        cube_face_count[batch_cubes] = static_cast<uint8_t>(faces);
        cube_nearness[batch_cubes] = m[14];
        ++batch_cubes;
    }
    return true;
}

// One cube alone, faces as quads from the layout, through the vertex recorder: outside a batch,
// and in feedback or selection mode, where every cube must go out in order.
VertexRecorder alone_recorder;

void draw_alone(float s) {
    const float h = s * 0.5f;
    alone_recorder.begin(GL_QUADS, CUBE_FACES * FACE_VERTICES);
    for (const auto& face : CUBE_LAYOUT) {
        for (const CubeCorner& corner : face) {
            const float* n = CUBE_NORMALS[corner.normal];
            alone_recorder.normal(n[0], n[1], n[2]);
            alone_recorder.tex(corner.s, corner.t);
            alone_recorder.vertex(corner.x * h, corner.y * h, corner.z * h);
        }
    }
    alone_recorder.end();
}

}  // namespace

namespace cube_batch {

void open(TextureDetail detail) {
    if (batch_depth++ == 0) batch_detail = detail;
}

void close() {
    if (batch_depth == 0) return;
    if (--batch_depth == 0) draw_batch();
}

void collect(float s) {
    if (batch_depth > 0 && collect_cube(s)) return;
    draw_alone(s);
}

void draw_pending() { draw_batch(); }

}  // namespace cube_batch

void draw_cube(float s) { draw_backend().cube(s); }
void begin_cube_batch(TextureDetail detail) { draw_backend().cube_batch_opened(detail); }
void end_cube_batch() { draw_backend().cube_batch_closed(); }
void flush_cube_batch() { draw_backend().flush_cubes(); }

CubeBatchCounts cube_batch_counts() { return counts; }

void set_cube_batch_checks(bool on) { checks_on = on; }
uint32_t cube_batch_breaks(const char** first) {
    if (first != nullptr) *first = first_break;
    return breaks;
}
void reset_cube_batch_breaks() {
    breaks = 0;
    first_break[0] = '\0';
}
void reset_cube_batch_counts() { counts = {}; }
