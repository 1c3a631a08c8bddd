// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_scene_levels.cpp: the eight level scenes on real OpenGL: the scene chosen by
// level, the number of cubes each sends, the fractal's fixed leaf set and its radius, and a
// screenshot of each scene.
#include "test_scene_fixture.h"

#include <cmath>

namespace {

// Cells of the ball: the solid ball of radius 10 and the sparse halo outside it.
uint32_t ball_cells() {
    uint32_t n = 0;
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            for (int k = -10; k <= 10; ++k) {
                const int r2 = i * i + j * j + k * k;
                n += r2 <= 100 || ((i * j * k) & 0x13) == 0x13;
            }
    return n;
}

const char* scene_name(LevelScene s) {
    static const char* names[] = {"fractal", "stream", "ball", "waves", "planes", "twin_streams",
                                  "swirl", "tunnel"};
    return names[s];
}

TEST_F(SceneTest, EachLevelDrawsItsSceneWithItsCubes) {
    const uint32_t ball = ball_cells();
    ASSERT_GT(ball, 4169u);   // the 4169 cells within radius 10, plus the halo
    struct Case { uint32_t level; LevelScene scene; uint32_t cubes; };   // cubes 0: not fixed
    const Case cases[] = {
        {1, SCENE_FRACTAL, 0},          {4, SCENE_FRACTAL, 0},
        {5, SCENE_STREAM, 1000},        {9, SCENE_STREAM, 1000},
        {10, SCENE_BALL, ball},         {14, SCENE_BALL, ball},
        {15, SCENE_WAVES, 3200},        {19, SCENE_WAVES, 3200},
        {20, SCENE_PLANES, 2400},       {24, SCENE_PLANES, 2400},
        {25, SCENE_TWIN_STREAMS, 2000}, {29, SCENE_TWIN_STREAMS, 2000},
        {30, SCENE_SWIRL, 2000},        {34, SCENE_SWIRL, 2000},
        {35, SCENE_TUNNEL, 240},        {80, SCENE_TUNNEL, 240},
        {LEVEL_MARKER_40, SCENE_TUNNEL, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        level = c.level;
        random_state = 1;
        const Picture p = draw_fresh_scene();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(drawn_level_scene, c.scene);
        if (c.cubes != 0) {
            EXPECT_EQ(scene_cube_count, c.cubes);
        } else {
            EXPECT_GT(scene_cube_count, 1000u);   // several thousand of 160000 leaf boxes
        }
        // The projection is back to the unit square.
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        EXPECT_NEAR(projection[0], 2.0 / 0.999, 1e-6);
        // Something of the scene is on screen: lit cubes are greyish blue (or red in the
        // tunnel), brighter than the black the frame started from, in the middle region.
        int lit = 0;
        for (double y = 0.3; y < 0.7; y += 0.01)
            for (double x = 0.3; x < 0.7; x += 0.01) {
                const uint8_t* px = p.at(x, y);
                lit += px[0] + px[1] + px[2] > 6;
            }
        EXPECT_GT(lit, 0);
        if (c.level == 1 || c.level == 5 || c.level == 10 || c.level == 15 || c.level == 20 ||
            c.level == 25 || c.level == 30 || c.level == 35) {
            save_picture(p, std::string("scene_") + scene_name(c.scene));
        }
    }
}

TEST_F(SceneTest, CubeCountsHoldWhateverTheClockAndTheSpectrum) {
    // With all peaks 0 the cube counts do not change with the clock; the fractal's leaf set is
    // the same in every frame whatever the clock and the spectrum.
    for (uint32_t lvl : {1u, 5u, 10u, 15u, 20u, 25u, 30u, 35u}) {
        SCOPED_TRACE(lvl);
        level = lvl;
        uint32_t counts[3];
        const uint32_t clocks[3] = {0, 47000, 3600000};
        for (int k = 0; k < 3; ++k) {
            set_clock(clocks[k]);
            std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
            if (k == 2) {
                for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) test_spectrum[i] = 0.01f * (i % 7);
            }
            prepare_frame();
            draw_scene();
            counts[k] = scene_cube_count;
        }
        std::memset(test_spectrum, 0, sizeof test_spectrum);
        EXPECT_EQ(counts[0], counts[1]);
        EXPECT_EQ(counts[0], counts[2]);
    }
}

// Cubes from GL feedback: the window-space vertices of every polygon, grouped per cube.
struct FedCube { double cx, cy, cz, extent; };

std::vector<FedCube> feed_sponge(float x0, float x1, int32_t depth) {
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    std::vector<GLfloat> buffer(8u << 20);
    // How many polygons one cube makes in feedback.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw_cube(1.0f);
    int per_cube = 0;
    const GLint one = glRenderMode(GL_RENDER);
    for (GLint i = 0; i < one;) {
        if (buffer[i] == GL_POLYGON_TOKEN) {
            ++per_cube;
            i += 2 + 3 * static_cast<GLint>(buffer[i + 1]);
        } else {
            ++i;
        }
    }
    EXPECT_GT(per_cube, 0);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw_sponge(x0, x0, x0, x1, x1, x1, depth, SPONGE_SEED);
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer too small";
    std::vector<FedCube> cubes;
    double sx = 0, sy = 0, sz = 0, lo = 1e9, hi = -1e9;
    int vertices = 0, polygons = 0;
    for (GLint i = 0; i < used;) {
        if (buffer[i] != GL_POLYGON_TOKEN) { ++i; continue; }
        const int n = static_cast<int>(buffer[i + 1]);
        for (int v = 0; v < n; ++v) {
            // Back from window to eye coordinates of the -4..4 box.
            const double x = buffer[i + 2 + 3 * v] / w * 8.0 - 4.0;
            const double y = buffer[i + 3 + 3 * v] / h * 8.0 - 4.0;
            const double z = -(buffer[i + 4 + 3 * v] * 8.0 - 4.0);
            sx += x; sy += y; sz += z; ++vertices;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        i += 2 + 3 * n;
        if (++polygons == per_cube) {
            cubes.push_back({sx / vertices, sy / vertices, sz / vertices, hi - lo});
            sx = sy = sz = 0; lo = 1e9; hi = -1e9; vertices = polygons = 0;
        }
    }
    EXPECT_EQ(polygons, 0);
    return cubes;
}

TEST_F(SceneTest, FractalLeavesLieInsideRadiusPointSevenAndRepeatEveryFrame) {
    set_clock(0);   // no wobble in time: a leaf sits within 0.05 * sqrt(3) of its box centre
    scene_cube_count = 0;
    const std::vector<FedCube> cubes = feed_sponge(-1.0f, 1.0f, SPONGE_DEPTH);
    ASSERT_GT(cubes.size(), 1000u);
    EXPECT_EQ(scene_cube_count, cubes.size());
    int doubled = 0;
    for (const FedCube& c : cubes) {
        // Leaf edge 0.0175 (0.035 for the doubled ones); a turned cube spans up to sqrt(3) x.
        const bool twice = c.extent > 0.0175 * 1.8;
        const double k = twice ? 2.0 : 1.0;
        doubled += twice;
        const double r = std::sqrt(c.cx * c.cx + c.cy * c.cy + c.cz * c.cz) / k;
        ASSERT_LT(r, 0.7 + 0.0867) << c.cx << " " << c.cy << " " << c.cz;
    }
    EXPECT_GT(doubled, 0);
    EXPECT_LT(doubled, static_cast<int>(cubes.size()));
    // The same leaf set at another time and with a spectrum.
    set_clock(54321);
    for (int32_t i = 0; i < SCENE_SPECTRUM_BINS; ++i) spectrum_peaks[i] = 0.002f * (i % 11);
    EXPECT_EQ(feed_sponge(-1.0f, 1.0f, SPONGE_DEPTH).size(), cubes.size());
}

TEST_F(SceneTest, SpongeDrawsNothingOutsideTheBall) {
    set_clock(1000);
    // Leaf boxes straight away (depth below 2): centres 0.83 to 0.97 out on every axis.
    scene_cube_count = 0;
    EXPECT_TRUE(feed_sponge(0.8f, 1.0f, 0).empty());
    EXPECT_EQ(scene_cube_count, 0u);
    // Near the centre the pattern picks some of the 20 boxes, never more.
    const size_t inner = feed_sponge(-0.1f, 0.1f, 0).size();
    EXPECT_GT(inner, 0u);
    EXPECT_LE(inner, 20u);
}

}  // namespace
