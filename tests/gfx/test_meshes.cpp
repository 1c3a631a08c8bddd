// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_meshes.cpp: the flat quad, the one cube layout (faces, normals, texture
// orientation) and the digit cubes.
#include "test_textures_gl.h"

#include <cmath>

#include "gfx/meshes.h"
#include "gfx/text.h"

using namespace gfxtest;

namespace {

class MeshesTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glShadeModel(GL_SMOOTH);
        glColor3f(1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        screen_time_f = 0.0f;
    }
    // Pixel of a point in [-1, 1] x [-1, 1].
    static int px(double v) { return static_cast<int>((v + 1.0) * 0.5 * WINDOW_SIZE); }

    // Polygons sent by `draw`, counted in feedback mode.
    template <typename F>
    static int count_polygons(F draw) {
        static GLfloat buffer[1 << 16];
        glFeedbackBuffer(static_cast<GLsizei>(sizeof buffer / sizeof buffer[0]), GL_3D, buffer);
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint values = glRenderMode(GL_RENDER);
        int polygons = 0;
        for (GLint i = 0; i < values;) {
            const GLint token = static_cast<GLint>(buffer[i++]);
            if (token == GL_POLYGON_TOKEN) {
                const GLint n = static_cast<GLint>(buffer[i++]);
                i += n * 3;
                ++polygons;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                i += 3;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                i += 6;
            } else {
                i += 1;   // pass-through value
            }
        }
        return polygons;
    }
};

// The quad lies at z = h/2: with identity matrices the depth of its middle is (h/2 + 1) / 2.
TEST_F(MeshesTest, QuadLiesAtHalfItsHeight) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const struct {
        float w, h;
    } cases[] = {{1.0f, 1.0f}, {1.6f, 0.4f}, {0.5f, -0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glTexCoord2f(0.3f, 0.7f);
        draw_quad(c.w, c.h);
        GLfloat depth = 0.0f;
        glReadPixels(WINDOW_SIZE / 2, WINDOW_SIZE / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, (c.h * 0.5f + 1.0f) * 0.5f, 1e-3);
        Frame f = read_frame();
        const float hw = std::fabs(c.w) * 0.5f, hh = std::fabs(c.h) * 0.5f;
        EXPECT_GT(f.brightness(px(-hw + 0.02), px(hh - 0.02)), 700);
        EXPECT_EQ(f.brightness(px(-hw - 0.02), 256), 0);
        EXPECT_EQ(f.brightness(256, px(hh + 0.02)), 0);
        GLfloat normal[3], tex[4];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
        EXPECT_EQ(normal[2], 1.0f);
        EXPECT_EQ(tex[0], 0.3f);   // no texture coordinates are sent
        EXPECT_EQ(tex[1], 0.7f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_quad(0.0f, 0.5f);   // degenerate: nothing drawn, nothing fails
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = read_frame();
    for (uint8_t b : f.rgb) ASSERT_EQ(b, 0);
}

// Each face, turned to the viewer under a light from the viewer, is fully lit (its normal points
// out) and shows the whole texture, with t = 0 along its top edge. The texture is 2 x 2:
// row 0 red, green; row 1 blue, white. The side faces share the strip's vertices, so under
// smooth shading a side face blends its neighbour's normal in (the game's look); flat shading
// takes each face's own normal from its last vertex.
TEST_F(MeshesTest, CubeFacesPointOutAndSpanTheWholeTexture) {
    const uint8_t texels[16] = {0, 0, 255, 0,   0, 255, 0, 0,        // B G R A: red, green
                                255, 0, 0, 0,   255, 255, 255, 0};   // blue, white
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat towards_viewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, towards_viewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glShadeModel(GL_FLAT);

    auto texel_at = [](float s, float t) { return (t < 0.5f ? 0 : 2) + (s < 0.5f ? 0 : 1); };
    const struct {
        const char* face;
        float angle, ax, ay;
        float top_left[2], top_right[2], bottom_left[2];   // (s, t) near each screen corner
    } faces[] = {
        {"z+", 0.0f, 0, 1, {1, 0}, {0, 0}, {1, 1}},
        {"x+", -90.0f, 0, 1, {0, 0}, {1, 0}, {0, 1}},
        {"z-", 180.0f, 0, 1, {1, 0}, {0, 0}, {1, 1}},
        {"x-", 90.0f, 0, 1, {0, 0}, {1, 0}, {0, 1}},
        {"y+", 90.0f, 1, 0, {1, 1}, {0, 1}, {1, 0}},
        {"y-", -90.0f, 1, 0, {1, 0}, {0, 0}, {1, 1}},
    };
    const int expect_rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(f.angle, f.ax, f.ay, 0.0f);
        draw_cube(1.0f);
        Frame frame = read_frame();
        save_screenshot(frame, std::string("cube_face_") + f.face);
        const struct {
            double x, y;
            const float* st;
        } corners[] = {{-0.3, 0.3, f.top_left}, {0.3, 0.3, f.top_right}, {-0.3, -0.3, f.bottom_left}};
        for (const auto& c : corners) {
            const Rgb got = frame.at(px(c.x), px(c.y));
            const int* want = expect_rgb[texel_at(c.st[0], c.st[1])];
            EXPECT_NEAR(got.r, want[0], 3);
            EXPECT_NEAR(got.g, want[1], 3);
            EXPECT_NEAR(got.b, want[2], 3);
        }
        EXPECT_EQ(frame.brightness(px(0.55), px(0.0)), 0);   // edge 1: nothing beyond 0.5
    }
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

TEST_F(MeshesTest, DigitCubesCountTheirFilledCells) {
    const int per_cube = count_polygons([] { draw_cube(0.045f); });
    ASSERT_GT(per_cube, 0);
    const struct {
        int digit, cubes;
    } cases[] = {{1, 6}, {8, 13}, {0, 12}, {4, 8}, {7, 8}, {10, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digit);
        screen_time_f = 1500.0f;
        EXPECT_EQ(count_polygons([&] { draw_digit_cubes(c.digit); }), c.cubes * per_cube);
    }
}

TEST_F(MeshesTest, DigitCubesKeepTheMatrixAndTheAlpha) {
    glLoadIdentity();
    glTranslatef(-0.4f, -0.2f, 0.0f);
    glScalef(3.0f, 3.0f, 3.0f);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    diffuse_colour[3] = 0.37f;
    for (float t : {0.0f, 777.0f, 123456.0f}) {
        screen_time_f = t;
        draw_digit_cubes(3);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
        EXPECT_EQ(diffuse_colour[3], 0.37f);
        EXPECT_EQ(diffuse_colour[0], 0.1f);
        EXPECT_EQ(diffuse_colour[2], 0.1f);
        EXPECT_GE(diffuse_colour[1], 0.1f);   // dark green, breathing: 0.2 +- 0.05 +- 0.05
        EXPECT_LE(diffuse_colour[1], 0.3f);
        GLfloat diffuse[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_EQ(diffuse[1], diffuse_colour[1]);
    }
}

// The lower-left cube sits at the caller's origin; the digit is 0.15 wide and 0.25 high.
TEST_F(MeshesTest, DigitStandsOnTheOriginOnAFiveByThreeGrid) {
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    screen_time_f = 0.0f;
    glLoadIdentity();
    glScalef(4.0f, 4.0f, 1.0f);   // 0.05 grid -> 0.2 of the view
    glTranslatef(-0.1f, -0.1f, 0.0f);
    draw_digit_cubes(8);
    Frame f = read_frame();
    save_screenshot(f, "digit_eight");
    // Cell (row i, column j) is centred at 4 x (0.05 j - 0.1, 0.05 i - 0.1).
    const char* rows[5] = {"###", "#.#", "###", "#.#", "###"};   // top first
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << j);
            const bool filled = rows[4 - i][j] == '#';
            EXPECT_EQ(f.brightness(px(4.0 * (0.05 * j - 0.1)), px(4.0 * (0.05 * i - 0.1))) > 0, filled);
        }
}

}  // namespace
