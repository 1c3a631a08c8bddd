// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_board_renderer.cpp: the board as a player sees it: grey clusters on an empty
// board, block colours at their places, the flipped and the paused board, fades (and the fade of
// a cell that remembers no colour), the four-line flash, the special-block stars, and the exact
// number of draws the board takes from the shared generator.
#include <cmath>

#include "render/board_renderer.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

Frame draw_board_frame() {
    begin_frame();
    draw_board();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

bool is_grey_cluster(const Rgb& c) { return c.sum() > 90 && c.spread() < 35; }

class BoardTest : public RenderTest {};

TEST_F(BoardTest, EmptyBoardShowsGreyClustersInRows0To19AndNothingInRow20) {
    for (uint32_t clock : {0u, 5000u, 123456u}) {
        SCOPED_TRACE(clock);
        set_clock(clock);
        const Frame f = draw_board_frame();
        for (int r = 0; r < VISIBLE_ROWS; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c)
                EXPECT_TRUE(is_grey_cluster(f.cell(r, c))) << "cell " << r << "," << c << " " << describe(f.cell(r, c));
        // Row 20's cells sit on the top edge: above row 19's clusters only the dark backdrop shows.
        for (int c = 0; c < BOARD_COLUMNS; ++c) EXPECT_LT(f.at(cell_screen_x(c), 0.995).sum(), 80) << c;
        if (clock == 5000) save_screenshot(f, "board_empty");
    }
}

struct CellCase {
    int32_t value;
    uint32_t clock;
    float expect[3];   // colour in 0..1 as lit by the white light
    int tolerance;
};

TEST_F(BoardTest, BlockShowsItsColourAtItsPlace) {
    const CellCase cases[] = {
        {1, 0, {0.5f, 1.0f, 0.45f}, 30},  {2, 0, {1.0f, 0.2f, 0.18f}, 30},
        {3, 0, {0.3f, 0.3f, 0.9f}, 30},   {4, 0, {1.0f, 0.75f, 0.0f}, 30},
        {5, 0, {0.0f, 0.75f, 0.9f}, 30},  {6, 0, {1.0f, 1.0f, 0.9f}, 30},
        {7, 0, {1.0f, 0.0f, 0.54f}, 30},  {12, 0, {0.0f, 0.0f, 0.0f}, 0},
        {8, 0, {0.8f, 0.8f, 0.05f}, 70},  {9, 0, {0.9f, 0.05f, 0.05f}, 70},
        {10, 0, {0.05f, 0.05f, 0.8f}, 70},
        {11, 0, {0.0f, 0.0f, 0.0f}, 0},          // all three sines at 0: black
        {11, 2000, {0.0f, 0.0f, 0.0f}, 0},       // all three negative: black
        {11, 785, {1.0f, 0.99f, 0.9f}, 70},      // all three near their peaks: near white
    };
    const int places[][2] = {{4, 6}, {0, 0}, {19, 9}};
    for (const CellCase& k : cases) {
        for (const auto& place : places) {
            SCOPED_TRACE(::testing::Message() << "value " << k.value << " clock " << k.clock << " at "
                                              << place[0] << "," << place[1]);
            reset_game_fields();
            set_clock(k.clock);
            board[place[0]][place[1]] = k.value;
            const Rgb c = draw_board_frame().cell(place[0], place[1]);
            // The rows sway by up to 20 degrees, which dims the front face a little.
            const float dim = std::cos(20.0f * std::sin(0.2f * static_cast<float>(place[0])) * 3.14159265f / 180.0f);
            EXPECT_NEAR(c.r, k.expect[0] * 255 * dim, k.tolerance + 3) << describe(c);
            EXPECT_NEAR(c.g, k.expect[1] * 255 * dim, k.tolerance + 3) << describe(c);
            EXPECT_NEAR(c.b, k.expect[2] * 255 * dim, k.tolerance + 3) << describe(c);
        }
    }
}

TEST_F(BoardTest, BlockInRow20ShowsAtTheTopEdge) {
    board[20][2] = 6;
    const Frame f = draw_board_frame();
    EXPECT_GT(f.at(cell_screen_x(2), 0.995).sum(), 600);
    EXPECT_LT(f.at(cell_screen_x(3), 0.995).sum(), 80);
}

bool is_red(const Rgb& c) { return c.r > 150 && c.g < 100 && c.b < 100; }

struct FlipCase {
    int32_t flip;
    bool red_at_bottom;   // the red block of cell (0, 0) at its own place
    bool red_at_top;      // ... mirrored to the top
};

TEST_F(BoardTest, FlippedBoardStandsUpsideDownAndCollapsesEdgeOn) {
    const FlipCase cases[] = {
        {0, true, false}, {-1000, false, true}, {1000, false, true}, {-500, false, false}, {500, false, false},
    };
    for (const FlipCase& k : cases) {
        SCOPED_TRACE(k.flip);
        reset_game_fields();
        board[0][0] = 2;
        board_flip = k.flip;
        const Frame f = draw_board_frame();
        const float x = cell_screen_x(0);
        EXPECT_EQ(is_red(f.at(x, cell_screen_y(0))), k.red_at_bottom) << describe(f.at(x, cell_screen_y(0)));
        EXPECT_EQ(is_red(f.at(x, 1.0f - cell_screen_y(0))), k.red_at_top) << describe(f.at(x, 1.0f - cell_screen_y(0)));
        if (k.flip == -1000) save_screenshot(f, "board_flipped");
    }
}

TEST_F(BoardTest, PausedBoardShowsOnlyEmptyCellsButKeepsFadesAndDrawsNothingRandom) {
    for (int32_t state : {SCREEN_PLAYING, SCREEN_PAUSED}) {
        SCOPED_TRACE(state);
        reset_game_fields();
        screen_state = state;
        board[3][4] = 2;
        board[5][5] = 8;   // a special block shakes by six draws, but not while paused
        cell_fade[7][7] = 600;
        cell_fade_value[7][7] = 3;
        const uint32_t before = random_state;
        const Frame f = draw_board_frame();
        EXPECT_EQ(is_red(f.cell(3, 4)), state == SCREEN_PLAYING) << describe(f.cell(3, 4));
        if (state == SCREEN_PAUSED) {
            EXPECT_TRUE(is_grey_cluster(f.cell(3, 4))) << describe(f.cell(3, 4));
        }
        const Rgb glow = f.cell(7, 7);
        EXPECT_GT(glow.b, glow.r + 40) << describe(glow);
        EXPECT_EQ(draws_between(before, random_state), state == SCREEN_PLAYING ? 6 : 0);
    }
}

// A fading cell whose remembered value has no colour (empty, special, or anything else) draws
// nothing at all; a coloured one glows.
TEST_F(BoardTest, FadeOfACellWithoutColourDrawsNothing) {
    const int32_t places[][2] = {{2, 3}, {20, 9}, {0, 0}};
    for (const auto& place : places) {
        reset_game_fields();
        set_clock(777);
        const Frame plain = draw_board_frame();
        const struct {
            int32_t remembered;
            bool glows;
        } cases[] = {{0, false}, {8, false}, {9, false}, {11, false}, {12, false}, {-1, false},
                     {13, false}, {1000000, false}, {2, true}, {7, true}};
        for (const auto& k : cases) {
            SCOPED_TRACE(::testing::Message() << "remembered " << k.remembered << " at " << place[0] << "," << place[1]);
            cell_fade[place[0]][place[1]] = 500;
            cell_fade_value[place[0]][place[1]] = k.remembered;
            const Frame faded = draw_board_frame();
            EXPECT_EQ(faded == plain, !k.glows);
        }
    }
}

int changed_pixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
    return n;
}

TEST_F(BoardTest, FadeGrowsAndDimsOverItsSecond) {
    const Frame plain = draw_board_frame();
    cell_fade_value[6][4] = 2;
    cell_fade[6][4] = 1000;
    const Frame early = draw_board_frame();
    cell_fade[6][4] = 300;
    const Frame late = draw_board_frame();
    const auto redness = [](const Rgb& c) { return c.r - c.g; };
    EXPECT_GT(redness(early.cell(6, 4)), redness(late.cell(6, 4)) + 50);
    // About 2.6 times the size late in the fade: some five times the area.
    EXPECT_GT(changed_pixels(late, plain), 4 * changed_pixels(early, plain));
}

TEST_F(BoardTest, FourLineFlashNeedsAFadingRowAndGlowsInTheFirstAndThirdSecond) {
    const Frame plain = draw_board_frame();
    quadro_timer = 2500;   // half a second in: bright
    EXPECT_TRUE(draw_board_frame() == plain) << "no fading cell, no band";

    cell_fade[2][9] = 500;
    cell_fade_value[2][9] = 12;   // fades but shows nothing itself
    quadro_timer = 0;
    const Frame faded_only = draw_board_frame();
    const struct {
        int32_t timer;
        bool glows;
    } cases[] = {{2500, true}, {1500, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.timer);
        quadro_timer = k.timer;
        const Frame f = draw_board_frame();
        // The band lies under the cells, across the whole board over rows 2 to 5: it shows in
        // the gaps between them.
        for (int row : {2, 4}) {
            const float x = cell_screen_x(1.5f), y = cell_screen_y(static_cast<float>(row) + 0.5f);
            const int gain = f.at(x, y).sum() - faded_only.at(x, y).sum();
            if (k.glows) {
                EXPECT_GT(gain, 60) << row;
            } else {
                EXPECT_EQ(gain, 0) << row;
            }
        }
        const float x = cell_screen_x(1.5f), y = cell_screen_y(9.5f);
        EXPECT_EQ(f.at(x, y).sum(), faded_only.at(x, y).sum());
    }
    // In the third second the layers have drawn together into a thin upright strip at the
    // board's middle.
    quadro_timer = 500;
    const Frame third = draw_board_frame();
    const float x = cell_screen_x(4.5f), y = cell_screen_y(3.5f);
    EXPECT_GT(third.at(x, y).sum() - faded_only.at(x, y).sum(), 10);
}

struct StarCase {
    const char* name;
    void (*set)();
    int row, column;        // where the star shows
    int channel;            // 0 red, 1 green, 2 blue: the one it adds most to
};

TEST_F(BoardTest, SpecialBlockStarsShowWhereTheyWereSet) {
    const StarCase cases[] = {
        {"burst", [] { burst_timer = 1000; burst_row = 5; burst_column = 5; }, 5, 5, 1},
        {"column blast at row 0", [] { column_blast_timer = 1000; column_blast_row = 0; column_blast_column = 2; }, 0, 2, 0},
        {"shot", [] { shot_timer[7] = 1000; shot_row[7] = 9; }, 9, 7, 2},
    };
    const Frame plain = draw_board_frame();
    for (const StarCase& k : cases) {
        SCOPED_TRACE(k.name);
        reset_game_fields();
        k.set();
        const Frame f = draw_board_frame();
        const Rgb a = f.cell(k.row, k.column);
        const Rgb b = plain.cell(k.row, k.column);
        const int gain[3] = {a.r - b.r, a.g - b.g, a.b - b.b};
        EXPECT_GT(gain[k.channel], 60) << describe(a) << " over " << describe(b);
    }
    // At the end of its time a star has shrunk to nothing.
    reset_game_fields();
    burst_timer = 2000;
    burst_row = burst_column = 5;
    shot_timer[3] = 2000;
    shot_row[3] = 4;
    EXPECT_TRUE(draw_board_frame() == plain);
}

TEST_F(BoardTest, ColumnBlastLightsItsTopStarFirst) {
    column_blast_column = 6;
    column_blast_row = 10;
    column_blast_timer = 1000;   // the top star at full size; the bottom one starts only now
    const Frame early = draw_board_frame();
    column_blast_timer = 0;
    const Frame plain = draw_board_frame();
    EXPECT_GT(early.cell(10, 6).r - plain.cell(10, 6).r, 60);
    EXPECT_EQ(early.cell(0, 6).r, plain.cell(0, 6).r);
}

struct DrawCountCase {
    int specials;
    int32_t blocked;
    int32_t state;
    int expect;
};

// The board's draws from the shared generator change the game's later random sequence, so
// their number is part of the game.
TEST_F(BoardTest, DrawsFromTheSharedGeneratorExactlyAsOftenAsTheRulesSay) {
    const DrawCountCase cases[] = {
        {0, 0, SCREEN_PLAYING, 0},
        {3, 0, SCREEN_PLAYING, 18},
        {1, 199, SCREEN_PLAYING, 6 + 1024 + 2},
        {0, 1, SCREEN_PLAYING, 1024 + 398},
        {2, 100, SCREEN_PAUSED, 1024 + 200},
    };
    for (const DrawCountCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.specials << " specials, flash " << k.blocked);
        reset_game_fields();
        screen_state = k.state;
        for (int n = 0; n < k.specials; ++n) board[n][n + 1] = 8 + n % 4;
        blocked_flash = k.blocked;
        piece_grid[1][1] = 1;
        piece_row = 10;
        const uint32_t before = random_state;
        draw_board_frame();
        EXPECT_EQ(draws_between(before, random_state), k.expect);
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
    }
}

TEST_F(BoardTest, SameInputsDrawTheSamePixels) {
    set_clock(4242);
    board[0][3] = 9;
    board[1][3] = 11;
    board[2][3] = 4;
    cell_fade[4][4] = 300;
    cell_fade_value[4][4] = 5;
    blocked_flash = 50;
    quadro_timer = 2800;
    burst_timer = 900;
    piece_grid[1][1] = piece_grid[1][2] = piece_grid[2][1] = piece_grid[2][2] = 4;
    piece_row = 12;
    random_state = 99;
    const Frame first = draw_board_frame();
    random_state = 99;
    const Frame second = draw_board_frame();
    EXPECT_TRUE(first == second);
    save_screenshot(first, "board_busy");
}

TEST_F(BoardTest, LeavesTheStateThePieceHalfAndLaterStagesExpect) {
    board[3][3] = 9;
    quadro_timer = 2500;
    cell_fade[1][1] = 500;
    cell_fade_value[1][1] = 1;
    burst_timer = 1000;
    draw_board_frame();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(depth_writes, GL_TRUE);
}

}  // namespace
