// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_vertex_recorder.cpp: primitives sent through the vertex recorder look and leave
// the state as the same calls between glBegin and glEnd do, on both paths.
#include "literal/literal_backend.h"
#include "test_textures_gl.h"

#include "gfx/meshes.h"
#include "gfx/vertex_recorder.h"

using namespace gfxtest;

namespace {

// The GL context outlives each test, so the state the pixel checks depend on is set again before
// every one.
class VertexRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_window();
        stream_picture_done();
        // With both matrices at identity, vertex coordinates are clip coordinates: x from -1 to 0
        // covers the left half of the window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With lighting, texturing and blending off, the current colour reaches the pixel
        // unchanged, so exact comparison works.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // The chosen path outlasts a test; gtest runs this even after a failed assertion, so the next
    // test starts on the game's path.
    void TearDown() override { select_draw_path(DrawPath::GAME); }
};

// Two quads: the left one in the colour current before begin, the right one in its own.
Frame draw_two_quads(VertexRecorder& recorder) {
    glClear(GL_COLOR_BUFFER_BIT);
    // All three attributes differ from those set before the second quad, so a value left over from
    // here fails the later checks.
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.25f, 0.75f);
    // Eight vertices: two quads of four.
    recorder.begin(GL_QUADS, 8);
    recorder.vertex(-1.0f, -1.0f);
    recorder.vertex(0.0f, -1.0f);
    recorder.vertex(0.0f, 1.0f);
    recorder.vertex(-1.0f, 1.0f);
    recorder.colour(1.0f, 0.0f, 1.0f, 1.0f);
    recorder.normal(0.0f, 0.0f, 1.0f);
    recorder.tex(0.5f, 0.125f);
    recorder.vertex(0.0f, -1.0f);
    recorder.vertex(1.0f, -1.0f);
    recorder.vertex(1.0f, 1.0f);
    recorder.vertex(0.0f, 1.0f);
    recorder.end();
    return read_frame();
}

TEST_F(VertexRecorderTest, DrawsAndLeavesTheLastAttributesCurrentOnBothPaths) {
    for (DrawPath path : {DrawPath::LITERAL, DrawPath::GAME}) {
        SCOPED_TRACE(path == DrawPath::LITERAL ? "literal" : "game's path");
        select_draw_path(path);
        VertexRecorder recorder;
        const Frame f = draw_two_quads(recorder);
        // The samples are the quad centres, x = 128 and x = 384 at y = 256, well away from the
        // shared edge.
        EXPECT_EQ(gltest::describe(f.at(WINDOW_SIZE / 4, WINDOW_SIZE / 2)), gltest::describe({0, 255, 0}));
        EXPECT_EQ(gltest::describe(f.at(3 * WINDOW_SIZE / 4, WINDOW_SIZE / 2)), gltest::describe({255, 0, 255}));
        float colour[4], normal[3], tex[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
        EXPECT_FLOAT_EQ(colour[0], 1.0f);
        EXPECT_FLOAT_EQ(colour[1], 0.0f);
        EXPECT_FLOAT_EQ(normal[1], 0.0f);
        EXPECT_FLOAT_EQ(normal[2], 1.0f);
        EXPECT_FLOAT_EQ(tex[0], 0.5f);
        EXPECT_FLOAT_EQ(tex[1], 0.125f);
        // Starting from -1, and from GL_TRUE below, a query that writes nothing fails the test. A
        // buffer left bound would turn later client array pointers into offsets.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        GLboolean arrays_on = GL_TRUE;
        glGetBooleanv(GL_VERTEX_ARRAY, &arrays_on);
        EXPECT_EQ(arrays_on, GL_FALSE);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(VertexRecorderTest, OnlyTheGamesPathUsesTheStreamBuffer) {
    const struct {
        DrawPath path;
        bool streams;
    } cases[] = {{DrawPath::LITERAL, false}, {DrawPath::GAME, true}};
    for (const auto& c : cases) {
        select_draw_path(c.path);
        // Bytes from earlier drawing must not count, since the literal case expects exactly none.
        stream_picture_done();
        VertexRecorder recorder;
        draw_two_quads(recorder);
        EXPECT_EQ(stream_bytes_used() > 0, c.streams);
    }
}

}  // namespace
