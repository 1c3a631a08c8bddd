// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_text.cpp: the block-font text: glyph mapping, where the cells land, the wave,
// the cube size, and the state the routine leaves behind.
#include "test_textures_gl.h"

#include <cmath>
#include <cstring>

#include "gfx/text.h"
#include "gfx/textures.h"

using namespace gfxtest;

namespace {

class TextTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        begin_unit_square();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glColor3f(1.0f, 1.0f, 1.0f);
        glPointSize(1.0f);
        screen_time_f = 0.0f;
    }
    // The pixel under a point of the unit square.
    static int px(double u) { return static_cast<int>(u / 0.999 * WINDOW_SIZE); }
};

TEST(GlyphIndex, MapsEveryDrawableByteAndNothingElse) {
    const struct {
        unsigned char c;
        int glyph;
    } cases[] = {
        {'A', 0}, {'a', 0}, {'Z', 25}, {'z', 25}, {'m', 12}, {' ', 26}, {'0', 27}, {'9', 36},
        {'!', 37}, {'"', 38}, {'#', 39}, {'(', 40}, {')', 41}, {'*', 42}, {'+', 43}, {',', 44},
        {'-', 45}, {'.', 46}, {'/', 47}, {'\\', 48}, {'~', 49}, {':', 50},
        {'?', -1}, {'$', -1}, {'%', -1}, {'\'', -1}, {';', -1}, {'@', -1}, {'[', -1}, {'_', -1},
        {'`', -1}, {'{', -1}, {'\n', -1}, {1, -1}, {127, -1}, {128, -1}, {200, -1}, {255, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(glyph_index(c.c), c.glyph);
    }
}

TEST(GlyphTable, SpaceIsEmptyAndCellsAreZeroOrOne) {
    for (int g = 0; g < GLYPH_COUNT; ++g)
        for (int r = 0; r < GLYPH_ROWS; ++r)
            for (int c = 0; c < GLYPH_COLUMNS; ++c) {
                ASSERT_TRUE(glyph_table[g][r][c] == 0 || glyph_table[g][r][c] == 1);
                if (g == 26) {
                    ASSERT_EQ(glyph_table[g][r][c], 0);
                }
            }
}

// In points mode each filled cell is one dot at its cell position: "?1:" leaves the first
// 7 columns blank, then the glyphs of '1' and ':' land column by column, the bottom row at y.
// The expected picture is written from the font as a person reads it, top row first.
TEST_F(TextTest, CellsLandWhereTheLayoutSays) {
    const char* rows[7] = {
        // ?     1      :
        ".....  .###.  .....",
        ".....  .###.  .....",
        ".....  ..##.  .##..",
        ".....  ..##.  .##..",
        ".....  ..##.  .....",
        ".....  ..##.  .##..",
        ".....  ..##.  .##..",
    };
    const float x = 0.1f, y = 0.3f, pitch = 0.02f;
    draw_text("?1:", false, true, x, y, pitch, pitch);
    Frame f = read_frame();
    save_screenshot(f, "text_points_layout");
    for (int r = 0; r < 7; ++r) {          // r counted from the bottom
        const char* row = rows[6 - r];
        for (int column = 0; column < 21; ++column) {
            const int i = column / 7, c = column % 7;
            const char cell = c < 5 ? row[i * 7 + c] : '.';
            const float cx = x + pitch * static_cast<float>(7 * i + c);
            const float cy = y + pitch * static_cast<float>(r);
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << column);
            EXPECT_EQ(f.brightness(px(cx), px(cy)) > 600, cell == '#');
        }
    }
    // Afterwards the model-view matrix holds the last filled cell's place: the top row, its
    // rightmost glyph column (3 of '1').
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], x + pitch * 10.0f);
    EXPECT_FLOAT_EQ(m[13], y + pitch * 6.0f);
}

// With the wave on, each cell is lifted by 0.02 sin(0.0031 T + 10.1 cell_x): neighbouring
// columns sit at different heights, and the same clock draws the same picture.
TEST_F(TextTest, WaveLiftsEachColumnByItsPhase) {
    screen_time_f = 1234.0f;
    const float x = 0.2f, y = 0.5f, pitch = 0.02f;
    draw_text("HH", true, true, x, y, pitch, pitch);
    Frame f = read_frame();
    save_screenshot(f, "text_points_wave");
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 2; ++i)
        for (int c : {0, 1, 3, 4}) {   // 'H' fills columns 0, 1, 3, 4 on every row
            const float cx = x + pitch * static_cast<float>(7 * i + c);
            const float lift = static_cast<float>(0.02 * std::sin(0.0031 * 1234.0 + 10.1 * cx));
            lowest = std::min(lowest, lift);
            highest = std::max(highest, lift);
            for (int r = 0; r < 7; ++r) {
                SCOPED_TRACE(testing::Message() << "char " << i << " column " << c << " row " << r);
                EXPECT_GT(f.brightness(px(cx), px(y + pitch * r + lift)), 600);
            }
        }
    EXPECT_GT(highest - lowest, 0.01f);   // the line ripples

    begin_unit_square();
    draw_text("HH", true, true, x, y, pitch, pitch);
    EXPECT_EQ(read_frame().rgb, f.rgb);
}

// The cube's half edge is 0.2 x (column pitch + row pitch): with pitches 0.04 and 0.06 the
// cubes are 0.04 wide, so a row of them closes up sideways and leaves gaps of 0.02 between rows.
TEST_F(TextTest, CubeSizeFollowsBothPitches) {
    const float x = 0.2f, y = 0.2f, cp = 0.04f, rp = 0.06f;
    draw_text("-", false, false, x, y, cp, rp);   // rows 3 and 4 from the top: columns 1..3
    Frame f = read_frame();
    save_screenshot(f, "text_cube_size");
    const float row3 = y + rp * 3.0f, row2 = y + rp * 2.0f;   // rows from the bottom
    for (int c = 1; c <= 3; ++c) {
        EXPECT_GT(f.brightness(px(x + cp * c), px(row3)), 600);
        EXPECT_GT(f.brightness(px(x + cp * c + 0.017f), px(row3)), 600);
        EXPECT_GT(f.brightness(px(x + cp * c), px(row3 + 0.017f)), 600);
        EXPECT_EQ(f.brightness(px(x + cp * c), px(row3 + 0.026f)), 0);   // between the rows
    }
    EXPECT_GT(f.brightness(px(x + cp * 1.5f), px(row3)), 600);   // no gap sideways
    EXPECT_EQ(f.brightness(px(x + cp * 3.0f + 0.024f), px(row3)), 0);
    EXPECT_GT(f.brightness(px(x + cp * 2.0f), px(row2)), 600);
}

// Upper and lower case draw the same glyphs; a byte without a glyph keeps its place; leading
// blanks move the text right by one character each.
TEST_F(TextTest, EquivalentTextsDrawTheSamePicture) {
    screen_time_f = 777.0f;
    const float pitch = 0.01f;
    const struct {
        const char* a;
        float ax;
        const char* b;
        float bx;
    } cases[] = {
        {"AB", 0.1f, "ab", 0.1f},
        {"?A", 0.1f, " A", 0.1f},
        {"\x80Z$9", 0.1f, " Z 9", 0.1f},
        {"  K", 0.1f, "K", 0.1f + 14 * pitch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        begin_unit_square();
        draw_text(c.a, true, false, c.ax, 0.4f, pitch, pitch);
        Frame first = read_frame();
        begin_unit_square();
        draw_text(c.b, true, false, c.bx, 0.4f, pitch, pitch);
        Frame second = read_frame();
        int differing = 0, lit = 0;
        for (size_t i = 0; i < first.rgb.size(); ++i) {
            differing += first.rgb[i] != second.rgb[i];
            lit += first.rgb[i] != 0;
        }
        EXPECT_GT(lit, 100);
        // "  K" and "K" reach the same place by different float sums; allow a rounding pixel.
        EXPECT_LE(differing, c.ax == c.bx ? 0 : 40);
    }
}

TEST_F(TextTest, EmptyTextsDrawNothingAndChangeNothing) {
    glPointSize(5.0f);
    glLoadIdentity();
    glTranslatef(0.25f, 0.5f, 0.0f);
    for (const char* text : {"", " ", "   ", "?$%"}) {
        SCOPED_TRACE(text);
        for (bool points : {false, true}) {
            draw_text(text, true, points, 0.1f, 0.1f, 0.02f, 0.02f);
            GLfloat size = 0, m[16];
            glGetFloatv(GL_POINT_SIZE, &size);
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            EXPECT_EQ(size, 5.0f);
            EXPECT_FLOAT_EQ(m[12], 0.25f);
            EXPECT_FLOAT_EQ(m[13], 0.5f);
        }
    }
    draw_text(nullptr, false, false, 0.1f, 0.1f, 0.02f, 0.02f);   // no text at all: nothing
    Frame f = read_frame();
    for (uint8_t b : f.rgb) ASSERT_EQ(b, 0);
}

TEST_F(TextTest, PointsModeLeavesThePointSizeAtOne) {
    glPointSize(5.0f);
    draw_text("x", false, true, 0.1f, 0.1f, 0.02f, 0.02f);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
}

// The words of the intro, lit and textured as the intro draws them, for a person to look at.
TEST_F(TextTest, ScreenshotOfSpinningTextOnAllGlyphs) {
    screen_time_f = 2500.0f;
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.3f, 0.3f, 0.5f);
    draw_text("ABCDEFGHIJKLM", false, false, 0.02f, 0.8f, 0.01f, 0.01f);
    draw_text("NOPQRSTUVWXYZ", false, false, 0.02f, 0.68f, 0.01f, 0.01f);
    draw_text("0123456789 !\"#", true, false, 0.02f, 0.56f, 0.01f, 0.01f);
    draw_text("()*+,-./\\~:", false, false, 0.02f, 0.44f, 0.01f, 0.01f);
    draw_text("20 hours of", true, true, 0.02f, 0.3f, 0.0075f, 0.0075f);
    Frame f = read_frame();
    save_screenshot(f, "text_all_glyphs");
    int lit = 0;
    for (int x = 0; x < WINDOW_SIZE; ++x) lit += f.brightness(x, px(0.8 + 0.03)) > 0;
    EXPECT_GT(lit, 100);
}

}  // namespace
