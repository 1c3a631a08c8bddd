// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/test_flash_play.cpp: the playing screen counted for flashes, default and reduced.
// The real frame driver draws scripted play (the screen feedback at the edge of one of its
// waves, a level change, the board turning over into ball play, driller play) with a screen
// clock that steps as a machine showing 60 or 144 pictures a second would; each swapped picture
// is read back at a quarter of 1024 x 768 (one pixel a 4 x 4 block) and counted. The reduced
// mode must stay under three flashes a second in every field; the default's figures are printed
// beside it, one table row per case and rate (most changes in one second over a quarter of a
// field, the worst field's share over the limit, the time over the limit).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/flash_counter.h"
#include "../render/render_fixture.h"
#include "base/flash_settings.h"
#include "game/game.h"
#include "gfx/scene.h"
#include "shell/game_display.h"

using namespace rendertest;

namespace {

constexpr int READ_W = 256, READ_H = 192;

uint32_t fake_elapsed = 0;
uint32_t fake_clock() { return fake_elapsed; }

float spectrum_values[SCENE_SPECTRUM_BINS];
const float* fixed_spectrum() { return spectrum_values; }
bool no_tags(const char*, char* out, int32_t, int32_t* length) {
    out[0] = '\0';
    *length = 0;
    return true;
}

struct Scenario {
    const char* name;
    const char* label;        // as the figures' table names it
    uint32_t start_ms;        // screen time of the first picture
    int32_t mode;
    int stack_rows;           // rows of the stack with holes
    void (*event)();          // made a third of a second in; may be null
};

// The screen feedback's test passes in about half the pictures 28 s into a screen: the edge of
// its first wave. At 10 s there is no feedback. The board turns over with a stack up to row 16:
// while it is squashed and opened out again every row sweeps past the points of its area, and
// the more rows, the more changes there.
const Scenario SCENARIOS[] = {
    {"falling_play_feedback_edge", "falling play, feedback wave edge", 28000, MODE_FALLING, 9, nullptr},
    {"level_change", "level change", 10000, MODE_FALLING, 9, [] { level_progress(lines_to_go); }},
    {"turn_over_and_ball_play", "turn-over and ball play", 10000, MODE_FALLING, 16, [] { special_request = 1; }},
    {"turn_over_and_ball_play_feedback_edge", "turn-over and ball play, feedback wave edge", 28000, MODE_FALLING,
     16, [] { special_request = 1; }},
    {"driller_play_feedback_edge", "driller play, feedback wave edge", 28000, MODE_FALLING, 9,
     [] { driller_request = 1; }},
};

constexpr double SECONDS = 2.0;

class FlashPlay : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        message_boxes_enabled = false;
        ensure_graphics();
        fill_textures(true);
        saved_spectrum_ = spectrum_source;
        saved_tags_ = track_tag_source;
        saved_clock_ = elapsed_time_source;
        spectrum_source = fixed_spectrum;
        track_tag_source = no_tags;
        elapsed_time_source = fake_clock;
        for (int i = 0; i < SCENE_SPECTRUM_BINS; ++i)
            spectrum_values[i] = 0.05f + 0.3f * static_cast<float>((i * 37) % 11) / 11.0f;
        // A smooth mid-tone level picture under everything, as the game's pictures are.
        uint8_t* pixels = new uint8_t[64 * 48 * 3];
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &pixels[(y * 64 + x) * 3];
                p[0] = static_cast<uint8_t>(60 + x);
                p[1] = static_cast<uint8_t>(70 + y);
                p[2] = static_cast<uint8_t>(90 + (x + y) / 2);
            }
        saved_level_image_ = level_image;
        level_image = make_picture_texture(pixels, 64, 48, 1, 0);
        // Drawn at a quarter size: the feedback copies what the window holds.
        settings.window_width = READ_W;
        settings.window_height = READ_H;
        create_screen_copy_texture();
    }
    void TearDown() override {
        const GLuint made = static_cast<GLuint>(level_image.texture);
        glDeleteTextures(1, &made);
        level_image = saved_level_image_;
        spectrum_source = saved_spectrum_;
        track_tag_source = saved_tags_;
        elapsed_time_source = saved_clock_;
        flash_settings.reduced_flash = false;
        settings.window_width = WIDTH;
        settings.window_height = HEIGHT;
        create_screen_copy_texture();
        fill_textures(false);
        reset_game_fields();
        glViewport(0, 0, WIDTH, HEIGHT);
    }

    // A stack with holes, a falling piece, level 5; the generator at a fixed state.
    static void lay_game(int32_t mode, int stack_rows) {
        reset_game_fields();
        for (int r = 0; r < stack_rows; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c)
                if ((r * 7 + c * 3) % 10 != 0) board[r][c] = 1 + (r * 3 + c) % 7;
        for (int i = 0; i < 4; ++i) piece_grid[1][i] = 5;
        piece_row = 18;
        piece_column = 3;
        piece_type = 0;
        fall_speed = 10;
        lines_to_go = 3;
        level_count = 40;
        play_mode = mode;
        render_stage = 0;
        random_state = 4242;
    }

    flashcount::Report play(const Scenario& s, double rate, bool reduced, const std::string& shot) {
        lay_game(s.mode, s.stack_rows);
        flash_settings.reduced_flash = reduced;
        set_start_state();
        glViewport(0, 0, READ_W, READ_H);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The screen entered long ago: the clock stands at start_ms.
        fake_elapsed = 1000000;
        screen_time_base = fake_elapsed - s.start_ms;
        screen_time = prev_screen_time = s.start_ms;
        flashcount::FlashCounter counter(READ_W, READ_H, 1);
        const int pictures = static_cast<int>(SECONDS * rate);
        bool event_done = s.event == nullptr;
        for (int i = 0; i < pictures; ++i) {
            if (!event_done && i >= rate / 3.0) {
                s.event();
                event_done = true;
            }
            for (int stage = 0; stage < 6; ++stage) {
                fake_elapsed = 1000000 + static_cast<uint32_t>((6.0 * i + stage + 1) * 1000.0 / (6.0 * rate));
                game_display();
            }
            const gltest::Frame f = gltest::read_frame(READ_W, READ_H, GL_BACK);   // the swap leaves it as shown
            counter.add(f.rgb.data(), i / rate);
            if (i == pictures / 2 && !shot.empty()) save_screenshot(f, shot);
        }
        return counter.report();
    }

private:
    const float* (*saved_spectrum_)() = nullptr;
    bool (*saved_tags_)(const char*, char*, int32_t, int32_t*) = nullptr;
    uint32_t (*saved_clock_)() = nullptr;
    ImageTexture saved_level_image_ = {};
};

TEST_P(FlashPlay, ReducedModeStaysUnderThreeFlashesASecond) {
    const Scenario& s = SCENARIOS[GetParam()];
    for (double rate : {60.0, 144.0}) {
        SCOPED_TRACE(testing::Message() << s.name << " at " << rate);
        const std::string tag = std::string("flash_") + s.name + "_" + std::to_string(static_cast<int>(rate));
        const flashcount::Report as_made = play(s, rate, false, tag + "_default");
        const flashcount::Report reduced = play(s, rate, true, tag + "_reduced");
        // One row of the figures' table: most changes in one second over a quarter of some field,
        // the largest share of a field over the limit, the time over the limit.
        const auto figures = [](const flashcount::Report& r) {
            char text[96];
            std::snprintf(text, sizeof text, "%d, %.0f %%, %.2f s%s", r.most_changes, 100.0 * r.worst_area,
                          r.seconds_over, r.most_red_changes > 0 ? (", red " + std::to_string(r.most_red_changes)).c_str() : "");
            return std::string(text);
        };
        std::printf("  | %s | %.0f/s | %s | %s |\n", s.label, rate, figures(as_made).c_str(), figures(reduced).c_str());
        EXPECT_TRUE(reduced.passes());
        EXPECT_LE(reduced.most_changes, flashcount::MOST_CHANGES_A_SECOND);
        EXPECT_LE(reduced.most_red_changes, flashcount::MOST_CHANGES_A_SECOND);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FlashPlay, ::testing::Range(0, static_cast<int>(std::size(SCENARIOS))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(SCENARIOS[info.param].name); });

}  // namespace
