// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_feedback_paths.cpp: the screen feedback drawn by the game's path (one window
// quad through the feedback shader) against the literal path's grid of quad strips. The frame
// under the feedback is noise, so a texture coordinate that lands a pixel off shows; each case
// holds the game's picture to 40 dB over the picture and 30 dB in every 32 x 32 tile, saves both
// pictures and their amplified difference, and requires the same draws from the generator.
#include <cstring>
#include <string>
#include <vector>

#include "literal/literal_backend.h"
#include "../common/picture_compare.h"
#include "render/feedback_shader.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

struct FeedbackCase {
    const char* name;
    uint32_t ms;
    int32_t effect;          // effect_timer: non-zero ripples
    uint32_t seed;           // random_state before the feedback
    bool tinted_light;       // a coloured light at a slant instead of white along the normal
    int32_t window_scale;    // the settings' window size in multiples of the real one
    int32_t view_width = WIDTH, view_height = HEIGHT;   // the viewport in the lower left
};

// At 1280 ms the tearing band runs (0.1 T mod 2048 < 256) with its middle on row 128; at 5000 ms
// it does not, and only stray tears flicker in the top 28 rows. In a viewport 657 pixels high five
// grid lines fall on pixel centres once the rasteriser has snapped them.
const FeedbackCase CASES[] = {
    {"ripple_strongest", 5000, 7500, 4242, false, 1},
    {"ripple_dying", 91234, 300, 4242, false, 1},
    {"ripple_tinted_light", 23456, 9000, 4242, true, 1},
    {"tear_band", 1280, 0, 4242, false, 1},
    {"tear_band_tinted_light", 1280, 0, 777, true, 1},
    {"stray_tears", 5000, 0, 99, false, 1},
    {"repeats_beyond_the_copy", 1280, 0, 4242, false, 2},
    {"ripple_lines_on_pixel_centres", 5000, 7500, 4242, false, 1, 1000, 657},
    {"tear_band_lines_on_pixel_centres", 1280, 0, 4242, false, 1, 1000, 657},
};

class FeedbackPathsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Noise: every texel differs from its neighbours, so any shift of the texture shows.
        noise_.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
        uint32_t state = 2718281u;
        for (uint8_t& p : noise_) {
            state = state * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(state >> 24);
        }
    }
    void TearDown() override {
        set_feedback_cell_shift(0, 0);
        set_feedback_shader_allowed(true);
        select_draw_path(DrawPath::GAME);
        settings.window_width = WIDTH;
        settings.window_height = HEIGHT;
        reset_game_fields();
    }

    gltest::PathPictures draw_case(const FeedbackCase& c) {
        const auto set_inputs = [&] {
            reset_game_fields();
            effect_timer = c.effect;
            set_clock(c.ms);
            settings.window_width = c.view_width * c.window_scale;
            settings.window_height = c.view_height * c.window_scale;
        };
        const auto draw = [&] {
            begin_frame();
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_DEPTH_TEST);
            glRasterPos2f(0.0f, 0.0f);
            glDrawPixels(WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, noise_.data());
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_DEPTH_TEST);
            if (c.tinted_light) {
                const float tint[4] = {1.0f, 0.8f, 0.55f, 1.0f};
                const float slant[4] = {0.3f, -0.4f, 0.866f, 0.0f};
                glLightfv(GL_LIGHT0, GL_DIFFUSE, tint);
                glLightfv(GL_LIGHT0, GL_POSITION, slant);
            }
            glViewport(0, 0, c.view_width, c.view_height);
            random_state = c.seed;
            draw_screen_feedback();
            glViewport(0, 0, WIDTH, HEIGHT);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            return gltest::read_frame(WIDTH, HEIGHT);
        };
        return gltest::draw_on_both_paths(set_inputs, draw);
    }

    std::vector<uint8_t> noise_;
};

// Where the driver cannot build the shader, the game's path sends the grid's quads in one draw.
TEST_F(FeedbackPathsTest, OneWindowQuadOrTheGridsQuadsLookLikeTheGrid) {
    ASSERT_TRUE(feedback_shader_ready()) << "the test window's OpenGL should build the feedback shader";
    for (const bool shader : {true, false}) {
        set_feedback_shader_allowed(shader);
        for (const FeedbackCase& c : CASES) {
            SCOPED_TRACE(::testing::Message() << c.name << (shader ? " through the shader" : " as quads"));
            const uint32_t start = c.seed;
            const gltest::PathPictures p = draw_case(c);
            const std::string name = std::string(shader ? "feedback_" : "feedback_quads_") + c.name;
            const ::testing::AssertionResult match = gltest::paths_match(p, name);
            std::printf("  %s\n", match.message());
            EXPECT_TRUE(match);
            // A pixel row given to the neighbouring grid row can still pass the floors where the
            // rows nearly meet; on noise its difference is large.
            EXPECT_LE(gltest::measure_difference(p.literal, p.game).largest, 4);
            // Tears draw from the generator, the ripple never does.
            if (c.effect != 0) EXPECT_EQ(p.game_random, start);
            else EXPECT_NE(p.game_random, start);
        }
    }
}

// The comparison is sharp enough to notice a shader that reads its neighbour's row or column.
TEST_F(FeedbackPathsTest, ARowOrColumnOffIsSeen) {
    ASSERT_TRUE(feedback_shader_ready());
    const struct {
        int32_t columns, rows;
    } shifts[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (const auto& s : shifts) {
        for (const FeedbackCase& c : {CASES[0], CASES[3]}) {
            SCOPED_TRACE(::testing::Message() << c.name << " shifted by " << s.columns << ", " << s.rows);
            set_feedback_cell_shift(s.columns, s.rows);
            const gltest::PathPictures p = draw_case(c);
            EXPECT_FALSE(gltest::paths_match(p, std::string("feedback_shifted_") + c.name));
        }
    }
}

}  // namespace
