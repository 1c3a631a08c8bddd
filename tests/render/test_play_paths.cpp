// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_play_paths.cpp: the playing screen drawn by the game's path looks to a player
// like the literal path's picture and draws the same values from the shared generator. Each case
// fixes every input (clock, generator, spectrum, cloud texture, game state), draws the whole
// picture on both paths and holds the game's to a PSNR of 40 dB over the picture and 30 dB in
// every 32 x 32 tile; the pictures and their amplified difference go to the test output.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "literal/literal_backend.h"
#include "../common/picture_compare.h"
#include "gfx/level_scenes.h"
#include "gfx/scene.h"
#include "render/render_local.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

float fixed_spectrum_values[SCENE_SPECTRUM_BINS];
const float* fixed_spectrum() { return fixed_spectrum_values; }

bool fixed_tags(const char* frame, char* out, int32_t out_size, int32_t* ticker_length) {
    const char* text = std::strcmp(frame, "COMM") == 0 ? "a comment that scrolls"
                       : std::strcmp(frame, "TIT2") == 0 ? "Title" : "Artist";
    std::snprintf(out, static_cast<size_t>(out_size), "%s", text);
    *ticker_length = static_cast<int32_t>(std::strlen(text));
    return true;
}

const uint32_t FAMILY_LEVELS[LEVEL_SCENE_COUNT] = {1, 5, 10, 15, 20, 25, 30, 35};
const char* const FAMILY_NAMES[LEVEL_SCENE_COUNT] = {"fractal", "stream", "ball",  "waves",
                                                     "planes",  "twin_streams", "swirl", "tunnel"};

class PlayPathsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        fill_textures(true);
        std::memcpy(cloud_start_, cloud_pixels, sizeof cloud_start_);
        saved_spectrum_ = spectrum_source;
        saved_tags_ = track_tag_source;
        spectrum_source = fixed_spectrum;
        track_tag_source = fixed_tags;
        for (int i = 0; i < SCENE_SPECTRUM_BINS; ++i)
            fixed_spectrum_values[i] = 0.02f + 0.3f * static_cast<float>((i * 37) % 11) / 11.0f;
    }
    void TearDown() override {
        spectrum_source = saved_spectrum_;
        track_tag_source = saved_tags_;
        select_draw_path(DrawPath::GAME);
        fill_textures(false);
        reset_game_fields();
    }

    // A stack with holes and every special value, a falling piece, fading cells, pop-up particles.
    static void lay_game(uint32_t at_level, int32_t mode) {
        reset_game_fields();
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c)
                if ((r * 7 + c * 3) % 10 != 0) board[r][c] = 1 + (r * 3 + c) % 7;
        board[2][3] = CELL_BURST;
        board[5][6] = CELL_SHOTS;
        board[7][1] = CELL_PLAIN_SPECIAL;
        board[6][4] = CELL_SCREEN_EFFECT;
        board[4][8] = CELL_COLUMN_BLAST;
        cell_fade[9][2] = 600;
        cell_fade_value[9][2] = 3;
        for (int i = 0; i < 4; ++i) piece_grid[1][i] = 5;
        piece_row = 14;
        piece_column = 3;
        piece_type = 2;
        next_type = 4;
        second_type = 6;
        score = 1234567;
        lines_total = 42;
        pieces_locked = 77;
        level = at_level;
        play_mode = mode;
        particle_clock = 5000;
        for (int i = 0; i < 12; ++i)
            particles[i] = ScoreParticle{0.3f + 0.03f * static_cast<float>(i), 0.4f, 1000u, 4400u + 40u * i};
        if (mode == MODE_BALL) {
            board_flip = FLIP_TURNED;
            ball_x = 0.45f;
            ball_y = 0.6f;
            ball_dx = 0.0003f;
            paddle_x = 0.3f;
            ball_combo = 6;
        }
        if (mode == MODE_DRILLER) {
            driller_x = 0.35f;
            driller_y = 0.4f;
            driller_facing = FACING_RIGHT;
            driller_walking = 1;
            driller_time = 9000;
            drill_combo = 5;
        }
    }

    // Draws the whole picture at `ms` on both paths from the same inputs; `extra` changes the game
    // state after the common one is laid.
    void expect_paths_match(const std::string& name, uint32_t at_level, int32_t mode, uint32_t ms,
                            const std::function<void()>& extra = [] {}, bool feedback_wave = false) {
        const auto set_inputs = [&] {
            lay_game(at_level, mode);
            extra();
            set_clock(ms);
            random_state = 4242;
            std::memcpy(cloud_pixels, cloud_start_, sizeof cloud_start_);
            for (int i = 0; i < SCENE_SPECTRUM_BINS; ++i) spectrum_peaks[i] = 0.5f * fixed_spectrum_values[i];
        };
        const auto draw = [&] {
            draw_playing_picture(feedback_wave);
            return gltest::read_frame(WIDTH, HEIGHT);
        };
        const gltest::PathPictures p = gltest::draw_on_both_paths(set_inputs, draw);
        const ::testing::AssertionResult match = gltest::paths_match(p, "play_paths_" + name);
        std::printf("  %s\n", match.message());   // the margins, for whoever tunes a path
        EXPECT_TRUE(match);
    }

private:
    uint8_t cloud_start_[sizeof cloud_pixels];
    const float* (*saved_spectrum_)() = nullptr;
    bool (*saved_tags_)(const char*, char*, int32_t, int32_t*) = nullptr;
};

TEST_F(PlayPathsTest, EverySceneFamilyInFallingBallAndDrillerPlay) {
    const struct {
        int32_t mode;
        const char* name;
    } modes[] = {{MODE_FALLING, "falling"}, {MODE_BALL, "ball"}, {MODE_DRILLER, "driller"}};
    for (const auto& m : modes) {
        for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) {
            const std::string name = std::string(m.name) + "_" + FAMILY_NAMES[f];
            SCOPED_TRACE(name);
            expect_paths_match(name, FAMILY_LEVELS[f], m.mode, 31234u + 977u * f + 50u * m.mode);
        }
    }
}

TEST_F(PlayPathsTest, EffectsAndOverlays) {
    const struct {
        const char* name;
        uint32_t at_level;
        std::function<void()> extra;
        bool feedback_wave;
    } cases[] = {
        {"rippling_feedback", 12, [] { effect_timer = 7000; }, false},
        {"tearing_feedback", 22, [] {}, true},
        {"turning_board_and_flash", 19, [] { board_flip = 1400; }, false},
        {"quadro_and_all_clear", 29, [] {
             quadro_timer = 1200;
             all_clear_timer = 3000;
             for (int c = 0; c < BOARD_COLUMNS; ++c) cell_fade[3][c] = 500;
         }, false},
        {"stars", 8, [] {
             burst_timer = 700;
             burst_column = 3;
             burst_row = 2;
             column_blast_timer = 900;
             column_blast_column = 8;
             column_blast_row = 4;
             shot_timer[5] = 600;
             shot_row[5] = 5;
         }, false},
        {"pause", 33, [] { screen_state = SCREEN_PAUSED; }, false},
        {"half_power_dial", 3, [] { power_bar = 11; }, false},
        {"full_power_dial", 6, [] { power_bar = POWER_FULL; }, false},
        {"game_over", 17, [] { end_fade.store(1500); }, false},
        {"level_change", 24, [] { level_freeze = 900; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_paths_match(c.name, c.at_level, MODE_FALLING, 45678u, c.extra, c.feedback_wave);
    }
}

// The scan-line bands cross the screen for a few seconds in every fifty; at 252692 ms they stand
// just above the middle at nearly full strength, the upper and lower lines overlapping.
TEST_F(PlayPathsTest, InterferenceBandsOnScreen) {
    expect_paths_match("interference_bands", 7, MODE_FALLING, 252692u);
}

// The level picture under everything: the game's path lays a copy of it as the window shows it,
// made once per picture; it must match the literal path's picture pixel for pixel, whether the
// picture is magnified or minified, and a new picture under a reused texture name must not show
// the old copy. Noise pictures make any shift of a pixel show; the light is tinted, as the
// board's is.
TEST_F(PlayPathsTest, LevelPictureOverTheWindow) {
    const struct {
        const char* name;
        uint32_t width, height;
        uint32_t seed;
    } cases[] = {
        {"magnified", 320, 240, 11},
        {"magnified_new_picture", 320, 240, 12},
        {"odd_size", 333, 517, 13},
        {"window_size", WIDTH, HEIGHT, 14},
        {"minified", 1600, 1000, 15},
    };
    const ImageTexture kept = level_image;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (level_image.texture >= 0 && level_image.texture != kept.texture) {
            const GLuint old = static_cast<GLuint>(level_image.texture);
            glDeleteTextures(1, &old);
        }
        uint8_t* pixels = new uint8_t[static_cast<size_t>(c.width) * c.height * 3];
        uint32_t state = c.seed;
        for (size_t i = 0; i < static_cast<size_t>(c.width) * c.height * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            pixels[i] = static_cast<uint8_t>(state >> 24);
        }
        level_image = make_picture_texture(pixels, c.width, c.height, 1, 0);
        const auto draw = [] {
            begin_frame();
            const float tinted[4] = {1.0f, 1.0f, 0.85f, 1.0f};
            glLightfv(GL_LIGHT0, GL_DIFFUSE, tinted);
            glDepthMask(GL_FALSE);
            glDisable(GL_DEPTH_TEST);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
            glTranslatef(0.5f, 0.5f, 0.0f);
            glNormal3f(0.0f, 0.0f, 1.0f);
            draw_level_picture();
            return gltest::read_frame(WIDTH, HEIGHT);
        };
        const gltest::PathPictures p = gltest::draw_on_both_paths([] {}, draw);
        EXPECT_TRUE(gltest::paths_match(p, std::string("level_picture_") + c.name));
        // A copy one pixel off would still pass on smooth pictures; on noise it cannot.
        EXPECT_LE(gltest::measure_difference(p.literal, p.game).largest, 2);
    }
    const GLuint last = static_cast<GLuint>(level_image.texture);
    glDeleteTextures(1, &last);
    level_image = kept;
}

}  // namespace
