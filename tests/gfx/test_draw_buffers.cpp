// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_draw_buffers.cpp: the static and stream vertex buffers: spans follow one another
// and start over after each picture, running out is refused and counted, and what is written
// reaches the screen from either buffer.
#include "test_textures_gl.h"

#include "gfx/draw_buffers.h"

using namespace gfxtest;

namespace {

struct ColourVertex {
    float r, g, b, a;
    float x, y, z;
};

// A quad over the whole view in one colour.
void fill_quad(ColourVertex* v, float r, float g, float b) {
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) v[i] = ColourVertex{r, g, b, 1.0f, corners[i][0], corners[i][1], 0.0f};
}

class DrawBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_window();
        create_draw_buffers();
        stream_picture_done();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static void draw_quad_at(const void* pointer) {
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(ColourVertex), pointer);
        glVertexPointer(3, GL_FLOAT, sizeof(ColourVertex), static_cast<const uint8_t*>(pointer) + 16);
        glDrawArrays(GL_QUADS, 0, 4);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        release_vertex_buffer();
    }
    static GLint bound_array_buffer() {
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        return bound;
    }
};

TEST_F(DrawBuffersTest, SpansFollowOneAnotherAlignedAndStartOverAfterThePicture) {
    const uint32_t sizes[] = {100, 8, 1000, 16, 3};
    uint32_t end_of_last = 0;
    bool first = true;
    uint32_t first_offset = 0;
    for (uint32_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        const StreamSpan span = stream_reserve(bytes);
        ASSERT_NE(span.data, nullptr);
        EXPECT_EQ(span.bytes, bytes);
        EXPECT_EQ(span.offset % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(span.data) % 16, 0u);
        if (first) first_offset = span.offset;
        else EXPECT_GE(span.offset, end_of_last);
        EXPECT_LT(span.offset - end_of_last, first ? STREAM_BYTES * 3 : 16u) << "no gap beyond the alignment";
        end_of_last = span.offset + bytes;
        first = false;
    }
    EXPECT_EQ(stream_bytes_used(), end_of_last - first_offset);
    EXPECT_GE(stream_high_water(), stream_bytes_used());
    stream_picture_done();
    EXPECT_EQ(stream_bytes_used(), 0u);
    // The next picture starts at the beginning of another region, not over the one just drawn.
    const StreamSpan next = stream_reserve(64);
    ASSERT_NE(next.data, nullptr);
    EXPECT_EQ(next.offset % STREAM_BYTES, first_offset % STREAM_BYTES);
    EXPECT_NE(next.offset, first_offset);
}

TEST_F(DrawBuffersTest, APictureThatRunsOutIsCountedAndGoesOnInTheNextRegion) {
    const uint32_t before = stream_overflows();
    const StreamSpan big = stream_reserve(STREAM_BYTES - 64);
    ASSERT_NE(big.data, nullptr);
    ASSERT_NE(stream_reserve(48).data, nullptr);   // what is left still fits
    EXPECT_EQ(stream_overflows(), before);
    StreamSpan next = {};
    EXPECT_DEBUG_DEATH(next = stream_reserve(64), "");
#ifdef NDEBUG
    EXPECT_EQ(stream_overflows(), before + 1);
    ASSERT_NE(next.data, nullptr);
    EXPECT_EQ(next.offset % STREAM_BYTES, big.offset % STREAM_BYTES) << "the start of another region";
    EXPECT_NE(next.offset, big.offset);
    const StreamSpan too_large = stream_reserve(STREAM_BYTES + 1);
    EXPECT_EQ(too_large.data, nullptr);
    EXPECT_EQ(too_large.bytes, 0u);
    EXPECT_EQ(stream_overflows(), before + 2);
#endif
    // A picture has its whole share.
    stream_picture_done();
    EXPECT_NE(stream_reserve(STREAM_BYTES).data, nullptr);
    stream_picture_done();
}

// Callers take a null pointer value for a refused span, so no span and no geometry may sit at
// offset 0: the first span of every region in a row of pictures, and the first geometry made.
TEST_F(DrawBuffersTest, NoSpanLooksRefused) {
    for (int picture = 0; picture < 6; ++picture) {
        SCOPED_TRACE(picture);
        for (uint32_t bytes : {48u, 16u}) {
            const StreamSpan span = stream_reserve(bytes);
            ASSERT_NE(span.data, nullptr);
            EXPECT_NE(stream_use(span), nullptr);
            release_vertex_buffer();
        }
        stream_picture_done();
    }
    const float vertex[3] = {};
    const int32_t handle = make_static_geometry(vertex, sizeof vertex);
    ASSERT_GE(handle, 0);
    EXPECT_NE(static_geometry_use(handle), nullptr);
    release_vertex_buffer();
}

TEST_F(DrawBuffersTest, StreamedVerticesReachTheScreen) {
    // Two pictures in a row, so the second draws from another region.
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& c : colours) {
        glClear(GL_COLOR_BUFFER_BIT);
        const StreamSpan span = stream_reserve(4 * sizeof(ColourVertex));
        ASSERT_NE(span.data, nullptr);
        fill_quad(reinterpret_cast<ColourVertex*>(span.data), c[0], c[1], c[2]);
        draw_quad_at(stream_use(span));
        EXPECT_EQ(bound_array_buffer(), 0);
        const Frame f = read_frame();
        const Rgb centre = f.at(WINDOW_SIZE / 2, WINDOW_SIZE / 2);
        EXPECT_EQ(centre.r, static_cast<int>(255 * c[0]));
        EXPECT_EQ(centre.b, static_cast<int>(255 * c[2]));
        stream_picture_done();
    }
}

TEST_F(DrawBuffersTest, StaticGeometryIsNamedByHandle) {
    ColourVertex green[4], white[4];
    fill_quad(green, 0.0f, 1.0f, 0.0f);
    fill_quad(white, 1.0f, 1.0f, 1.0f);
    const int32_t a = make_static_geometry(green, sizeof green);
    const int32_t b = make_static_geometry(white, sizeof white);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    struct Case { int32_t handle; Rgb expect; };
    const Case cases[] = {{a, {0, 255, 0}}, {b, {255, 255, 255}}, {a, {0, 255, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_quad_at(static_geometry_use(c.handle));
        EXPECT_EQ(bound_array_buffer(), 0);
        const Rgb centre = read_frame().at(WINDOW_SIZE / 2, WINDOW_SIZE / 2);
        EXPECT_EQ(gltest::describe(centre), gltest::describe(c.expect));
    }
}

}  // namespace
