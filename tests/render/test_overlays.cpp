// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_overlays.cpp: the turn-over flash, the pause panel, the end-of-game panel and
// the noise after a level change, and a whole frame of each kind saved for a person to look at.
#include <cstring>

#include "render/board_renderer.h"
#include "render/hud.h"
#include "render/overlays.h"
#include "render/screen_effects.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

// Adds a known polygon stipple pattern to the common render set-up, so each overlay is drawn with
// the GL state it meets after the interference layer.
class OverlayTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The pattern the interference layer leaves: every other pixel of every row.
        GLubyte pattern[128];
        // 0x55 is 01010101 in binary, so every second bit is set; 128 bytes make up the 32 by 32
        // bits that glPolygonStipple reads.
        std::memset(pattern, 0x55, sizeof pattern);
        glPolygonStipple(pattern);
    }
};

// Draws one overlay over an even grey and reads the picture back. Overlays take no arguments, so
// the caller sets the game fields first. Over black (0) only the light an overlay adds shows; over
// white (1) its darkening shows.
Frame over_grey(void (*overlay)(), float grey = 0.5f) {
    set_start_state();
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin_stage();
    overlay();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

TEST_F(OverlayTest, FlipFlashIsStrongestEdgeOnAndGoneAtRest) {
    const struct {
        int32_t flip;
        // Red is expected at half of this: 128 gives 64, and 37 gives 18. At 250 the flash has
        // well under half its peak, so the rise is not linear.
        int blue;   // over black
    } cases[] = {{-1000, 0}, {1000, 0}, {-500, 128}, {500, 128}, {-250, 37}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flip);
        board_flip = k.flip;
        const Rgb c = over_grey(draw_flip_flash, 0.0f).at(0.3, 0.7);
        EXPECT_NEAR(c.b, k.blue, 3) << describe(c);
        EXPECT_NEAR(c.r, k.blue / 2, 3) << describe(c);
        // Material state outlives the draw, so a leftover ambient colour or alpha would carry over
        // into whatever is drawn next.
        float ambient[4];
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        EXPECT_EQ(ambient[3], 1.0f);
        EXPECT_EQ(ambient[0], 0.0f);
    }
}

// The brightest pixel of a rectangle.
Rgb brightest(const Frame& f, float x0, float y0, float x1, float y1) {
    // Starting from black with a strict comparison, an all-black rectangle gives black, and the
    // first of equally bright pixels wins.
    Rgb best{0, 0, 0};
    for (float y = y0; y < y1; y += 0.001f)
        for (float x = x0; x < x1; x += 0.001f)
            if (f.at(x, y).sum() > best.sum()) best = f.at(x, y);
    return best;
}

// Counts samples 0.002 apart, not every pixel, so the thresholds in the tests below depend on this
// step.
int count_pixels(const Frame& f, float x0, float y0, float x1, float y1, bool (*test)(const Rgb&)) {
    int n = 0;
    for (float y = y0; y < y1; y += 0.002f)
        for (float x = x0; x < x1; x += 0.002f)
            if (test(f.at(x, y))) ++n;
    return n;
}

bool is_red_text(const Rgb& c) { return c.r > 100 && c.g < 60 && c.b < 60; }
bool is_white_text(const Rgb& c) { return c.r > 150 && c.spread() < 40; }

TEST_F(OverlayTest, PausePanelDarkensItsBandAndShowsTheChoice) {
    for (int32_t selection : {0, 1}) {
        SCOPED_TRACE(selection);
        pause_selection = selection;
        set_clock(600);   // the selected item near its brightest
        const Frame f = over_grey(draw_pause_overlay);
        // The band keeps about a fifth of the grey: 128 becomes 26. Below it the 128 must stay
        // untouched.
        EXPECT_NEAR(f.at(0.03, 0.3).r, 26, 2) << "inside the band";
        EXPECT_NEAR(f.at(0.03, 0.1).r, 128, 1) << "below the band";
        EXPECT_GT(count_pixels(f, 0.2f, 0.5f, 0.9f, 0.85f, is_red_text), 100) << "the red words";
        // The brightest pixel stands for a word's colour, so the test need not know where the
        // strokes of its letters fall.
        const Rgb resume = brightest(f, 0.355f, 0.31f, 0.67f, 0.39f);
        const Rgb quit = brightest(f, 0.355f, 0.205f, 0.67f, 0.29f);
        const Rgb& chosen = selection == 0 ? resume : quit;
        const Rgb& other = selection == 0 ? quit : resume;
        EXPECT_LT(chosen.spread(), 30) << describe(chosen);                 // pulsing grey
        // Blue must stay under three quarters of red, in whole numbers: a red of 120 needs a blue
        // below 90.
        EXPECT_LT(other.b * 4, other.r * 3) << describe(other);             // still olive
        if (selection == 1) save_screenshot(f, "pause_panel");
    }
}

struct EndCase {
    int32_t fade;
    uint32_t level;
    bool texts_in_band;   // the red texts stand in the darkened band
    bool bonus;
};

TEST_F(OverlayTest, EndOfGamePanelShowsGameOverOrCongratulationsWithTheBonus) {
    const EndCase cases[] = {
        {10000, 12, true, false},
        {10000, LEVEL_MARKER_40, true, true},
        {10000, LEVEL_MARKER_60, true, true},
        {10000, LEVEL_MARKER_80, true, true},
        {9000, 12, false, false},   // bounced up off the screen on the way down
        {9000, LEVEL_MARKER_60, false, true},
    };
    for (const EndCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << "fade " << k.fade << " level " << k.level);
        end_fade.store(k.fade);
        level = k.level;
        const Frame f = over_grey(draw_game_over_overlay, 0.0f);
        // Comparing the two truth values tests both ways: enough red samples must be there when
        // expected, and must be missing when not.
        EXPECT_EQ(count_pixels(f, 0.1f, 0.38f, 0.95f, 0.75f, is_red_text) > 100, k.texts_in_band);
        EXPECT_EQ(count_pixels(f, 0.28f, 0.48f, 0.74f, 0.585f, is_white_text) > 50, k.bonus);
    }
}

// At 1 white drops to about 5 % red and 7 % blue; at 10000 the corner is pure white again, 3 * 255
// = 765.
TEST_F(OverlayTest, EndOfGameFadeDarkensTowardsNearBlackBlue) {
    end_fade.store(1);
    const Rgb c = over_grey(draw_game_over_overlay, 1.0f).at(0.05, 0.05);
    EXPECT_NEAR(c.r, 13, 2) << describe(c);
    EXPECT_NEAR(c.b, 17, 2) << describe(c);
    end_fade.store(10000);
    EXPECT_EQ(over_grey(draw_game_over_overlay, 1.0f).at(0.05, 0.05).sum(), 765);
}

TEST_F(OverlayTest, LevelChangeNoiseFadesOverOneAndAHalfSeconds) {
    const struct {
        int32_t freeze;
        // Bounds for red over black. Halfway through, at 750, at least 228 of 255 remains, so most
        // of the fall comes late.
        int low, high;
    } cases[] = {{1500, 250, 255}, {750, 228, 240}, {1, 30, 60}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.freeze);
        level_freeze = k.freeze;
        const uint32_t before = random_state;
        const Rgb c = over_grey(draw_level_change_noise, 0.0f).at(0.4, 0.6);
        EXPECT_GE(c.r, k.low);
        EXPECT_LE(c.r, k.high);
        // One random number per call at each stage of the fade, so the timer's value does not
        // shift the generator's sequence.
        EXPECT_EQ(draws_between(before, random_state), 1);
    }
}

// A whole frame as the frame driver's six stages draw it (without the background picture).
Frame whole_frame() {
    // Later layers go over earlier ones, and begin_stage comes before each stage. The optional
    // overlays depend on the game fields alone, so a caller picks the kind of frame by setting
    // those.
    set_start_state();
    glClearColor(0.05f, 0.05f, 0.06666f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin_stage();
    draw_board();
    begin_stage();
    draw_score_particles();
    begin_stage();
    if (board_flip != 0) draw_flip_flash();
    draw_hud();
    begin_stage();
    draw_interference();
    begin_stage();
    if (effect_timer != 0) draw_screen_feedback();
    if (screen_state != SCREEN_PLAYING) draw_pause_overlay();
    if (end_fade.load() != 0) draw_game_over_overlay();
    if (level_freeze > 0) draw_level_change_noise();
    // GL holds an error until it is read, so one check here covers all the stages above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

// Resets the fields first, so nothing set for one picture leaks into the next; callers make their
// own changes afterwards.
void typical_game() {
    reset_game_fields();
    set_clock(83000);
    // The remainder is 0 only where column equals row, so each of the seven rows has one gap on a
    // diagonal and none is full. Colours run from 1 to 7.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < BOARD_COLUMNS; ++c)
            if ((r * 7 + c * 3) % 10 != 0) board[r][c] = 1 + (r + c) % 7;
    board[3][2] = 8;
    board[5][6] = 11;
    board[6][1] = 12;
    // The grid and piece_type have to name the same shape, here 5.
    std::memcpy(piece_grid, PIECE_SHAPES[5], sizeof piece_grid);
    piece_type = 5;
    piece_row = 13;
    next_type = 0;
    second_type = 4;
    score = 1234560;
    lines_total = 42;
    lines_to_go = 3;
    pieces_locked = 118;
    level = 9;
    power_bar = 14;
    rescue_available = 1;
    // Three columns by ten rows: particle 29 lands at x 0.47, y 0.39. The last value is set
    // relative to particle_clock, not as a fixed time.
    for (int n = 0; n < 30; ++n) particles[n] = ScoreParticle{0.45f + 0.01f * (n % 3), 0.3f + 0.01f * (n / 3), 1060, particle_clock - 400};
    for (float& peak : spectrum_peaks) peak = 0.01f;
}

// Compares no pixels; whole_frame still fails the test on a GL error. The fill_textures(true) at
// the start is paired with fill_textures(false) at the end.
TEST_F(OverlayTest, WholeFramesForAPersonToLookAt) {
    fill_textures(true);
    typical_game();
    save_screenshot(whole_frame(), "frame_normal_play");

    typical_game();
    screen_state = SCREEN_PAUSED;
    pause_selection = 0;
    save_screenshot(whole_frame(), "frame_pause");

    typical_game();
    play_mode = MODE_BALL;
    // Fully turned over. whole_frame still calls the flash for any value but 0, yet at -1000 it
    // adds no light.
    board_flip = -1000;
    paddle_x = 0.4f;
    ball_x = 0.3f;
    ball_y = 0.6f;
    ball_dx = 0.002f;
    ball_combo = 5;
    for (int c = 1; c < 9; ++c) board[19][c] = 6;
    save_screenshot(whole_frame(), "frame_ball_play");

    typical_game();
    play_mode = MODE_DRILLER;
    rescue_available = 0;
    driller_x = 0.45f;
    driller_y = 0.35f;
    driller_facing = FACING_RIGHT;
    driller_walking = 1;
    driller_time = 9000;
    drill_combo = 6;
    driller_hint = 6000;
    save_screenshot(whole_frame(), "frame_driller_play");

    typical_game();
    // Any value but 0 brings up the end-of-game panel in whole_frame; 7000 catches it partway
    // through its fade.
    end_fade.store(7000);
    level = 12;
    save_screenshot(whole_frame(), "frame_game_over");
    end_fade.store(0);
    fill_textures(false);
}

}  // namespace
