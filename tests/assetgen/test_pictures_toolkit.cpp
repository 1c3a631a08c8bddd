// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_pictures_toolkit.cpp: the drawing toolkit under the pictures: lines without
// seams, blurs that keep their light, tone conversion, seeded noise and the block font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assetgen/picture_canvas.h"
#include "assetgen/picture_letters.h"
#include "assetgen/picture_noise.h"

TEST(PictureToolkit, LongLinesMatchTheirDistanceFormulaEverywhere) {
    // Long lines are drawn in pieces for speed; the result must be the one-piece line: no seams
    // where pieces meet, nothing missing beside them.
    struct LineCase { Vec2 a, b; float width, halo; };
    const LineCase cases[] = {
        {{5.0f, 20.5f}, {195.0f, 20.5f}, 3.0f, 2.0f},      // horizontal, seven pieces
        {{10.0f, 10.0f}, {180.0f, 150.0f}, 1.5f, 4.0f},    // diagonal
        {{150.0f, 5.0f}, {151.0f, 6.0f}, 2.0f, 0.0f},      // shorter than one piece
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.b.x);
        Canvas canvas(200, 160);
        const Colour core{1.0f, 0.5f, 0.25f}, halo{0.5f, 0.5f, 0.5f};
        add_line(canvas, c.a, c.b, c.width, core, c.halo, halo);
        float lit = 0.0f;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                float d = sd_capsule({float(x) + 0.5f, float(y) + 0.5f}, c.a, c.b, 0.0f);
                float expect = clamp01(c.width * 0.5f + 0.5f - d);
                if (c.halo > 0.0f) expect += 0.5f * std::exp(-d * d / (c.halo * c.halo));
                ASSERT_NEAR(canvas.at(x, y).r, expect, 2e-3f) << x << "," << y;
                lit += canvas.at(x, y).r;
            }
        EXPECT_GT(lit, 1.0f);
    }
}

TEST(PictureToolkit, BlurSpreadsLightWithoutLosingIt) {
    Canvas canvas(64, 64);
    canvas.at(32, 32) = {9.0f, 0.0f, 0.0f};
    blur(canvas, 3);
    double total = 0.0;
    for (const Colour& c : canvas.pixels) total += c.r;
    EXPECT_NEAR(total, 9.0, 1e-3);
    EXPECT_LT(canvas.at(32, 32).r, 1.0f);
    EXPECT_NEAR(canvas.at(29, 32).r, canvas.at(35, 32).r, 1e-5f);
    EXPECT_NEAR(canvas.at(32, 29).r, canvas.at(29, 32).r, 1e-5f);
    EXPECT_EQ(canvas.at(0, 0).r, 0.0f);
}

TEST(PictureToolkit, ToneKeepsPaperWhiteAndTurnsHotNeonWhite) {
    struct ToneCase {
        Colour in;
        Tone tone;
        int low[3], high[3];
    };
    const ToneCase cases[] = {
        {{1.0f, 1.0f, 1.0f}, Tone::Paper, {255, 255, 255}, {255, 255, 255}},
        {{0.0f, 0.0f, 0.0f}, Tone::Glow, {0, 0, 0}, {0, 0, 0}},
        {{0.5f, 0.25f, 0.0f}, Tone::Glow, {127, 63, 0}, {128, 64, 0}},     // below the knee: unchanged
        {{4.0f, 0.0f, 0.0f}, Tone::Glow, {250, 160, 160}, {255, 255, 255}}, // spills into white
        {{-1.0f, 2.0f, 0.5f}, Tone::Paper, {0, 255, 127}, {0, 255, 128}},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(int(c.tone));
        Canvas canvas(1, 1, c.in);
        std::vector<uint8_t> rgb;
        canvas_to_rgb(canvas, rgb, c.tone);
        ASSERT_EQ(rgb.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(rgb[size_t(i)], c.low[i]) << i;
            EXPECT_LE(rgb[size_t(i)], c.high[i]) << i;
        }
    }
}

TEST(PictureToolkit, NoiseDependsOnlyOnItsSeed) {
    PictureRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t va = a.next();
        EXPECT_EQ(va, b.next());
        differs = differs || va != c.next();
        float u = a.uniform();
        b.uniform();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
    EXPECT_TRUE(differs);
    int unequal = 0;
    for (int i = 0; i < 50; ++i) {
        float x = float(i) * 0.37f - 9.0f, y = float(i) * 0.21f + 3.0f;
        float n = fbm(x, y, 7u, 5);
        EXPECT_EQ(n, fbm(x, y, 7u, 5));
        EXPECT_LE(std::fabs(n), 1.0f);
        if (n != fbm(x, y, 8u, 5)) ++unequal;
        Cellular cell = cellular(x, y, 7u);
        EXPECT_LE(cell.f1, cell.f2);
        float r = ridged(x, y, 7u, 4);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
    EXPECT_GT(unequal, 40);
}

TEST(PictureToolkit, BlockFontSpellsTheTitle) {
    const std::string title = "KOLVANE 3000";
    for (char c : title) EXPECT_NE(block_glyph(c), nullptr) << c;
    EXPECT_EQ(block_glyph('?'), nullptr);
    EXPECT_EQ(block_text_columns(title), 12 * 6 - 1);
    // "L" is a column and a floor: 7 + 4 cells, all in the first letter's five columns.
    int cells = 0;
    for_each_block("L", [&](int column, int row, int letter) {
        ++cells;
        EXPECT_EQ(letter, 0);
        EXPECT_TRUE(column == 0 || row == GLYPH_ROWS - 1);
    });
    EXPECT_EQ(cells, 11);
    // Letters after the first sit one empty column further on.
    int min_column = 99;
    for_each_block(" L", [&](int column, int, int) { min_column = std::min(min_column, column); });
    EXPECT_EQ(min_column, GLYPH_COLUMNS + 1);
}
