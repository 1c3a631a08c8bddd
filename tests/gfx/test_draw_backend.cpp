// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_draw_backend.cpp: both back-ends draw a batch in the colour its BatchColour
// says and leave the current attributes as glEnd leaves them, which the layers' batches rely on.
#include "literal/literal_backend.h"
#include "test_textures_gl.h"

#include <cstdlib>

#include "gfx/draw_backend.h"

using namespace gfxtest;

namespace {

class DrawBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_window();
        stream_picture_done();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_COLOR_MATERIAL);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        const float light[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        const float straight_on[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, straight_on);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    }
    void TearDown() override {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        select_draw_path(DrawPath::GAME);
    }
};

// The left half of the window, its bottom vertices red, its top ones blue, the last with its own
// texture coordinate.
void fill_left_half(DrawVertex* v) {
    v[0] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f, -1.0f, 0.0f};
    v[1] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f};
    v[2] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    v[3] = {0.5f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f};
}

// Within two steps in every channel: a colour per vertex is interpolated from the row's centre.
bool close_to(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(DrawBackendTest, BatchesTakeTheirColourAsStatedAndLeaveWhatGlEndLeaves) {
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const struct {
        const char* name;
        BatchColour colour;
        bool lit;
        Rgb bottom, top;              // the quad's bottom and top rows, in the middle of the half
        const float* current_after;   // the current colour afterwards; null: the last vertex's (blue)
    } cases[] = {
        {"one colour, the current one", COLOUR_CURRENT, false, {0, 255, 0}, {0, 255, 0}, green},
        {"a colour per vertex", COLOUR_PER_VERTEX, false, {255, 0, 0}, {0, 0, 255}, nullptr},
        {"vertex colours that light", COLOUR_LIGHTS, true, {255, 0, 0}, {0, 0, 255}, green},
    };
    for (DrawBackend* backend : {&literal_backend(), &buffered_backend()}) {
        set_draw_backend(*backend);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(backend == &literal_backend() ? "literal: " : "buffered: ") + c.name);
            glClear(GL_COLOR_BUFFER_BIT);
            if (c.lit) {
                glEnable(GL_LIGHTING);
                glEnable(GL_LIGHT0);
            }
            glColor4fv(green);
            glNormal3f(1.0f, 0.0f, 0.0f);
            glTexCoord2f(0.75f, 0.75f);
            DrawBatch batch{GL_QUADS, nullptr, 4, StreamSpan{nullptr, 0, 0}, c.colour, DETAIL_AS_MADE};
            DrawVertex* v = backend->reserve(4, batch.span);
            ASSERT_NE(v, nullptr);
            fill_left_half(v);
            batch.vertices = v;
            backend->draw(batch);
            glDisable(GL_LIGHTING);
            glDisable(GL_LIGHT0);

            const Frame f = read_frame();
            EXPECT_TRUE(close_to(f.at(WINDOW_SIZE / 4, 1), c.bottom)) << gltest::describe(f.at(WINDOW_SIZE / 4, 1));
            EXPECT_TRUE(close_to(f.at(WINDOW_SIZE / 4, WINDOW_SIZE - 2), c.top))
                << gltest::describe(f.at(WINDOW_SIZE / 4, WINDOW_SIZE - 2));
            EXPECT_TRUE(close_to(f.at(3 * WINDOW_SIZE / 4, WINDOW_SIZE / 2), {0, 0, 0}));

            float colour[4], normal[3], tex[4], diffuse[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            glGetFloatv(GL_CURRENT_NORMAL, normal);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
            glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            const float* expected = c.current_after != nullptr ? c.current_after : blue;
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(colour[k], expected[k]) << "current colour " << k;
            // Lighting by vertex colour leaves the last one as the material, as glMaterial would.
            if (c.lit) {
                EXPECT_FLOAT_EQ(diffuse[2], 1.0f);
            }
            EXPECT_FLOAT_EQ(normal[0], 0.0f);
            EXPECT_FLOAT_EQ(normal[2], 1.0f);
            EXPECT_FLOAT_EQ(tex[0], 0.5f);
            EXPECT_FLOAT_EQ(tex[1], 0.25f);
            GLboolean material_follows = GL_TRUE;
            glGetBooleanv(GL_COLOR_MATERIAL, &material_follows);
            EXPECT_EQ(material_follows, GL_FALSE);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

}  // namespace
