// SPDX-License-Identifier: GPL-3.0-or-later
// bench/cube_paths.cpp: what the cube geometry costs on this renderer, sent five ways: draw_cube
// on the literal path (immediate mode, one cube at a time, each with its own matrix) and in a
// cube batch on the game's batched path; the same cube
// compiled once into a display list and called per cube; and the cubes transformed on the CPU
// into one array drawn with one glDrawArrays, from client memory or from a buffer object made
// once. Each draws the same lit, textured field of cubes in the 1024 x 768 window; time and heap
// allocations per picture are given for each, as the measure of what batching would bring.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <vector>

#include "literal/literal_backend.h"
#include "bench.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/textures.h"

namespace {

constexpr int CUBES = 2500;            // about a busy level scene
constexpr int GRID = 50;               // 50 x 50 cubes
constexpr int VERTICES_PER_CUBE = 24;  // six quads
constexpr float EDGE = 0.012f;         // small: the geometry, not the fill, is measured

struct CubeVertex {
    float s, t;
    float nx, ny, nz;
    float x, y, z;
};

// The six faces of a unit cube (half edge 1) as quads: normal, then four corners with their
// texture coordinates.
struct Face {
    float n[3];
    float c[4][5];   // s, t, x, y, z
};
const Face FACES[6] = {
    {{0, 0, 1}, {{1, 0, -1, 1, 1}, {1, 1, -1, -1, 1}, {0, 1, 1, -1, 1}, {0, 0, 1, 1, 1}}},
    {{1, 0, 0}, {{0, 0, 1, 1, 1}, {0, 1, 1, -1, 1}, {1, 1, 1, -1, -1}, {1, 0, 1, 1, -1}}},
    {{0, 0, -1}, {{1, 0, 1, 1, -1}, {1, 1, 1, -1, -1}, {0, 1, -1, -1, -1}, {0, 0, -1, 1, -1}}},
    {{-1, 0, 0}, {{0, 0, -1, 1, -1}, {0, 1, -1, -1, -1}, {1, 1, -1, -1, 1}, {1, 0, -1, 1, 1}}},
    {{0, 1, 0}, {{0, 1, 1, 1, -1}, {1, 1, -1, 1, -1}, {1, 0, -1, 1, 1}, {0, 0, 1, 1, 1}}},
    {{0, -1, 0}, {{0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}, {1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}}},
};

float cube_x(int i) { return -0.75f + 1.5f * static_cast<float>(i % GRID) / (GRID - 1); }
float cube_y(int i) { return -0.55f + 1.1f * static_cast<float>(i / GRID) / (GRID - 1); }
float cube_angle(int i, float time) { return 0.7f * static_cast<float>(i) + 0.002f * time; }   // degrees

void set_scene_state() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1024.0 / 768.0, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[0]);
    const GLfloat colour[4] = {0.6f, 0.7f, 0.9f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void draw_literal(float time) {
    select_draw_path(DrawPath::LITERAL);
    set_scene_state();
    for (int i = 0; i < CUBES; ++i) {
        glPushMatrix();
        glTranslatef(cube_x(i), cube_y(i), 0.0f);
        glRotatef(cube_angle(i, time), 0.3f, 1.0f, 0.2f);
        draw_cube(EDGE);
        glPopMatrix();
    }
}

CubeVertex* batch = nullptr;   // CUBES * VERTICES_PER_CUBE, made once

// Rotation about the normalised axis (0.3, 1, 0.2) as glRotatef builds it, then the move.
void fill_batch(float time) {
    const float length = std::sqrt(0.09f + 1.0f + 0.04f);
    const float ax = 0.3f / length, ay = 1.0f / length, az = 0.2f / length;
    const float h = 0.5f * EDGE;
    CubeVertex* v = batch;
    for (int i = 0; i < CUBES; ++i) {
        const float a = cube_angle(i, time) * static_cast<float>(M_PI / 180.0);
        const float c = std::cos(a), s = std::sin(a), k = 1.0f - c;
        const float m[9] = {ax * ax * k + c,      ax * ay * k - az * s, ax * az * k + ay * s,
                            ay * ax * k + az * s, ay * ay * k + c,      ay * az * k - ax * s,
                            az * ax * k - ay * s, az * ay * k + ax * s, az * az * k + c};
        const float tx = cube_x(i), ty = cube_y(i);
        for (const Face& f : FACES) {
            const float nx = m[0] * f.n[0] + m[1] * f.n[1] + m[2] * f.n[2];
            const float ny = m[3] * f.n[0] + m[4] * f.n[1] + m[5] * f.n[2];
            const float nz = m[6] * f.n[0] + m[7] * f.n[1] + m[8] * f.n[2];
            for (const auto& corner : f.c) {
                const float x = h * corner[2], y = h * corner[3], z = h * corner[4];
                *v++ = {corner[0], corner[1], nx, ny, nz, m[0] * x + m[1] * y + m[2] * z + tx,
                        m[3] * x + m[4] * y + m[5] * z + ty, m[6] * x + m[7] * y + m[8] * z};
            }
        }
    }
}

void draw_batched(float time) {
    set_scene_state();
    fill_batch(time);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, batch);
    glDrawArrays(GL_QUADS, 0, CUBES * VERTICES_PER_CUBE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void draw_game_batch(float time) {
    select_draw_path(DrawPath::GAME);
    set_scene_state();
    begin_cube_batch();
    for (int i = 0; i < CUBES; ++i) {
        glPushMatrix();
        glTranslatef(cube_x(i), cube_y(i), 0.0f);
        glRotatef(cube_angle(i, time), 0.3f, 1.0f, 0.2f);
        draw_cube(EDGE);
        glPopMatrix();
    }
    end_cube_batch();
}

GLuint cube_list = 0;

void draw_listed(float time) {
    set_scene_state();
    for (int i = 0; i < CUBES; ++i) {
        glPushMatrix();
        glTranslatef(cube_x(i), cube_y(i), 0.0f);
        glRotatef(cube_angle(i, time), 0.3f, 1.0f, 0.2f);
        glCallList(cube_list);
        glPopMatrix();
    }
}

GLuint cube_buffer = 0;

void draw_buffered(float time) {
    set_scene_state();
    fill_batch(time);
    glBindBuffer(GL_ARRAY_BUFFER, cube_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(CubeVertex)) * CUBES * VERTICES_PER_CUBE,
                    batch);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, CUBES * VERTICES_PER_CUBE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

struct PathResult {
    double ms;
    double cpu_ms;        // CPU time of all threads per picture
    double allocations;   // per picture
};

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

PathResult measure(void (*draw)(float), int frames) {
    float time = 0.0f;
    draw(time);
    glFinish();
    stream_picture_done();
    std::vector<double> runs, cpus;
    double allocations = 0.0;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        heap_reset_counts();
        heap_set_category(HEAP_OTHER);
        heap_count_on_this_thread(true);
        const double start = now_seconds();
        const double cpu_start = process_cpu_ms();
        for (int f = 0; f < frames; ++f) {
            time += 16.0f;
            draw(time);
            glFinish();
            stream_picture_done();   // each probe picture is a picture of its own
        }
        runs.push_back((now_seconds() - start) * 1e3 / frames);
        cpus.push_back((process_cpu_ms() - cpu_start) / frames);
        heap_count_on_this_thread(false);
        allocations += static_cast<double>(heap_counts().calls[HEAP_OTHER]) / frames;
    }
    return {median_of(runs), median_of(cpus), allocations / BENCH_RUNS};
}

}  // namespace

void bench_cube_paths(const BenchOptions& options) {
    std::printf("\n== %d lit, textured cubes at 1024 x 768, five ways of sending them ==\n", CUBES);
    std::vector<CubeVertex> storage(static_cast<size_t>(CUBES) * VERTICES_PER_CUBE);
    batch = storage.data();
    const int frames = options.picture_frames;
    cube_list = glGenLists(1);
    const DrawPath saved_path = selected_draw_path();
    select_draw_path(DrawPath::LITERAL);
    glNewList(cube_list, GL_COMPILE);
    draw_cube(EDGE);
    glEndList();
    glGenBuffers(1, &cube_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, cube_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(storage.size() * sizeof(CubeVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const PathResult literal = measure(draw_literal, frames);
    const PathResult game_batch = measure(draw_game_batch, frames);
    select_draw_path(DrawPath::LITERAL);
    const PathResult listed = measure(draw_listed, frames);
    const PathResult batched = measure(draw_batched, frames);
    const PathResult buffered = measure(draw_buffered, frames);
    auto row = [](const char* name, const PathResult& r, const PathResult& base) {
        std::printf("  %-43s %8.2f ms %8.2f ms %6.2f us %8.1f   %.2fx\n", name, r.ms, r.cpu_ms, 1e3 * r.ms / CUBES,
                    r.allocations, base.ms / r.ms);
    };
    std::printf("  %-43s %11s %11s %9s %8s  %s\n", "", "per picture", "CPU", "per cube", "allocs", "speed");
    row("draw_cube, immediate mode (literal)", literal, literal);
    row("draw_cube in a cube batch (the game's path)", game_batch, literal);
    row("display list per cube, own matrix", listed, literal);
    row("CPU-transformed, client array, 1 draw", batched, literal);
    row("CPU-transformed, buffer object, 1 draw", buffered, literal);
    select_draw_path(saved_path);
    glDeleteLists(cube_list, 1);
    glDeleteBuffers(1, &cube_buffer);
    batch = nullptr;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}
