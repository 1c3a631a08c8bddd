// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_hud.cpp: the heads-up display as a player reads it: the five numbers decoded
// back from the pixels of their digit cubes, the lit segments of the power dial, the hints, and
// the texts of an all-clear and a four-line clear.
#include <cmath>
#include <string>

#include "render/hud.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

Frame draw_hud_frame() {
    begin_frame();
    draw_hud();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

// Reads `digits` digits from the pixels of a number drawn at (x, y) with scale (sx, sy), slot
// `first_slot` on: a cell is filled where its cube shows green. '?' for a glyph that matches no
// digit, '-' for a place with nothing drawn.
std::string read_number(const Frame& f, float x, float y, float sx, float sy, int digits, int first_slot = 0) {
    std::string text;
    for (int place = 0; place < digits; ++place) {
        int filled[15];
        bool any = false;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j) {
                const float ux = x + sx * (0.175f * static_cast<float>(first_slot + place) + 0.05f * static_cast<float>(j));
                const float uy = y + sy * 0.05f * static_cast<float>(i);
                const bool on = f.at(ux, uy).g > 30;
                filled[(4 - i) * 3 + j] = on ? 1 : 0;
                any = any || on;
            }
        char found = any ? '?' : '-';
        for (int d = 0; d < 10; ++d) {
            bool same = true;
            for (int n = 0; n < 15; ++n) same = same && filled[n] == digit_font[d][n];
            if (same) found = static_cast<char>('0' + d);
        }
        text += found;
    }
    return text;
}

class HudTest : public RenderTest {};

struct NumberCase {
    uint32_t score, lines;
    int32_t to_go;
    uint32_t pieces, level;
    const char* expect_score;
    const char* expect_lines;
    const char* expect_to_go;
    const char* expect_pieces;
    const char* expect_level;
};

TEST_F(HudTest, NumbersShowInTheirFieldsWithLeadingZerosAndCapAtNines) {
    const NumberCase cases[] = {
        {0, 0, 2, 1, 1, "0000000000", "0000", "0002", "0001", "01"},
        {4294967295u, 12345, 7, 10000, 12, "4294967295", "9999", "0007", "9999", "12"},
        {123456789, 9999, -3, 356, 80, "0123456789", "9999", "0000", "0356", "80"},
        {1000000000, 42, 13, 8, 81, "1000000000", "0042", "0013", "0008", "--"},
        {5, 1, 1, 2, 65535, "0000000005", "0001", "0001", "0002", "--"},
    };
    for (const NumberCase& k : cases) {
        SCOPED_TRACE(k.expect_score);
        reset_game_fields();
        score = k.score;
        lines_total = k.lines;
        lines_to_go = k.to_go;
        pieces_locked = k.pieces;
        level = k.level;
        const Frame f = draw_hud_frame();
        EXPECT_EQ(read_number(f, 0.01f, 0.95f, 0.15f, 0.15f, 10), k.expect_score);
        EXPECT_EQ(read_number(f, 0.01f, 0.8f, 0.15f, 0.15f, 4), k.expect_lines);
        // The lines-to-go digits sit one slot further right; slot 0 stays empty.
        EXPECT_EQ(read_number(f, 0.01f, 0.7f, 0.15f, 0.15f, 5), std::string("-") + k.expect_to_go);
        EXPECT_EQ(read_number(f, 0.01f, 0.55f, 0.15f, 0.15f, 4), k.expect_pieces);
        EXPECT_EQ(read_number(f, 0.8f, 0.8125f, 0.35f, 0.4f, 2), k.expect_level);
        if (k.score == 4294967295u) save_screenshot(f, "hud");
    }
}

// Whether the pixels of one slot of the level field differ between two frames.
bool level_slot_differs(const Frame& a, const Frame& b, int slot) {
    const float x0 = 0.8f + 0.35f * 0.175f * static_cast<float>(slot) - 0.015f;
    for (float y = 0.79f; y < 0.93f; y += 0.001f)
        for (float x = x0; x < x0 + 0.043f; x += 0.001f)
            if (a.at(x, y).sum() != b.at(x, y).sum()) return true;
    return false;
}

// Levels 9, 19, 29, ... pulse: both digits scale and turn, the leading one too.
TEST_F(HudTest, LevelPulsesWhenItsLastDigitIsNine) {
    set_clock(12345);
    level = 17;
    const Frame seventeen = draw_hud_frame();
    level = 18;
    const Frame eighteen = draw_hud_frame();
    level = 19;
    const Frame nineteen = draw_hud_frame();
    EXPECT_FALSE(level_slot_differs(seventeen, eighteen, 0));
    EXPECT_TRUE(level_slot_differs(eighteen, nineteen, 0));
}

// A point inside the fill of segment e of the outer ring, beyond the inner ring.
Rgb dial_segment(const Frame& f, int e) {
    const float theta = (static_cast<float>(e) + 0.5f) * 3.14159265f / 10.0f;
    return f.at(0.85f + 0.9f * 0.88f * 0.085f * std::sin(theta), 0.5f + 0.9f * 0.88f * 0.08f * std::cos(theta));
}

TEST_F(HudTest, PowerDialLightsOneSegmentPerPoint) {
    const struct {
        int32_t power;
        int segment;
        bool lit;
    } cases[] = {{0, 0, false}, {5, 4, true}, {5, 5, false}, {19, 18, true}, {19, 19, false}, {20, 19, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "power " << k.power << " segment " << k.segment);
        power_bar = k.power;
        const Rgb c = dial_segment(draw_hud_frame(), k.segment);
        if (k.lit) {
            EXPECT_GT(c.r, 35) << describe(c);
        } else {
            EXPECT_LT(c.r, 20) << describe(c);
        }
    }
}

// Bright pixels in a rectangle of the unit square.
int lit_pixels(const Frame& f, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (float y = y0; y < y1; y += 0.001f)
        for (float x = x0; x < x1; x += 0.001f)
            if (f.at(x, y).sum() > 30) ++n;
    return n;
}

TEST_F(HudTest, PowerBarFullHintShowsWhenTheBarFillsAndFiveSecondsInEveryThirty) {
    const struct {
        int32_t power, hint;
        uint32_t time;
        bool shown;
    } cases[] = {
        {20, 0, 1000, true}, {20, 0, 10000, false}, {20, 0, 31000, true}, {19, 0, 1000, false},
        {5, 2500, 10000, true}, {5, 0, 1000, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "power " << k.power << " hint " << k.hint << " time " << k.time);
        reset_game_fields();
        power_bar = k.power;
        bar_full_hint = k.hint;
        set_clock(k.time);
        const Frame f = draw_hud_frame();
        EXPECT_EQ(lit_pixels(f, 0.70f, 0.355f, 0.76f, 0.41f) > 20, k.shown);
    }
}

TEST_F(HudTest, DrillerHintShowsWhileItsTimerRuns) {
    const Frame quiet = draw_hud_frame();
    EXPECT_EQ(lit_pixels(quiet, 0.2f, 0.5f, 0.3f, 0.68f), 0);
    driller_hint = 5000;
    EXPECT_GT(lit_pixels(draw_hud_frame(), 0.2f, 0.5f, 0.3f, 0.68f), 50);
}

TEST_F(HudTest, AllClearEntersFromTheRightAndFoursShowOnAFourLineClear) {
    const Frame quiet = draw_hud_frame();
    all_clear_timer = 8000;   // just off the right edge, and not yet faded in
    EXPECT_TRUE(draw_hud_frame() == quiet);
    all_clear_timer = 4000;
    const Frame crossing = draw_hud_frame();
    EXPECT_GT(lit_pixels(crossing, 0.3f, 0.4f, 0.7f, 0.58f), 200);
    all_clear_timer = 0;
    quadro_timer = 1500;
    const Frame fours = draw_hud_frame();
    EXPECT_GT(lit_pixels(fours, 0.3f, 0.35f, 0.7f, 0.85f), 200);
    save_screenshot(fours, "hud_fours");
}

TEST_F(HudTest, LeavesBlendingOffDepthOnAndLinesTwoWide) {
    power_bar = 20;
    all_clear_timer = 3000;
    quadro_timer = 1000;
    draw_hud_frame();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
}

}  // namespace
