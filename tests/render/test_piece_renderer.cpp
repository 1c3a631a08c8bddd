// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_piece_renderer.cpp: what moves on the board: the falling piece and its turn
// animation, the landing outline, the previews and their spawn glide, the rescue picture, the
// driller's picture choice, and what the paused screen leaves out.
#include <cstring>
#include <set>
#include <utility>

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

bool is_red(const Rgb& c) { return c.r > 150 && c.g < 100 && c.b < 100; }

void deal_piece(int32_t type, int32_t row, int32_t column) {
    piece_type = type;
    std::memcpy(piece_grid, PIECE_SHAPES[type], sizeof piece_grid);
    piece_row = row;
    piece_column = column;
}

using Cell = std::pair<int, int>;   // board row, column

struct TurnCase {
    int32_t turn_offset;
    std::set<Cell> red;   // board cells the red piece covers
};

class PieceTest : public RenderTest {};

// Shape 1 (red) at row 10, column 3 fills grid cells (1,1), (1,2), (2,2), (2,3). Right after a
// turn each cell starts from its place before the turn, on opposite sides for the two directions;
// a slide or a fall shifts the whole piece by almost a cell.
TEST_F(PieceTest, FallingPieceShowsAtItsPlaceAndMovesFromWhereTheTurnTookIt) {
    const struct {
        int32_t turn, slide, fall;
        std::set<Cell> red;
    } cases[] = {
        {0, 0, 0, {{11, 4}, {11, 5}, {12, 5}, {12, 6}}},
        {999, 0, 0, {{12, 4}, {11, 4}, {11, 5}, {10, 5}}},
        {-999, 0, 0, {{11, 5}, {12, 5}, {12, 4}, {13, 4}}},
        {0, 999, 0, {{11, 5}, {11, 6}, {12, 6}, {12, 7}}},
        {0, 0, 7499, {{12, 4}, {12, 5}, {13, 5}, {13, 6}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << k.turn << " slide " << k.slide << " fall " << k.fall);
        reset_game_fields();
        deal_piece(1, 10, 3);
        turn_offset = k.turn;
        slide_offset = k.slide;
        fall_delay = k.fall;
        const Frame f = draw_board_frame();
        for (int r = 9; r <= 14; ++r)
            for (int c = 2; c <= 8; ++c)
                EXPECT_EQ(is_red(f.cell(r, c)), k.red.count({r, c}) == 1) << r << "," << c << " " << describe(f.cell(r, c));
    }
}

TEST_F(PieceTest, PieceAndPreviewsVanishWhileTheBoardStandsUpsideDown) {
    board_flip = -1000;
    next_type = second_type = 0;
    std::memset(piece_grid, 0, sizeof piece_grid);
    const Frame without = draw_board_frame();
    deal_piece(6, 8, 4);
    next_type = 1;
    second_type = 4;
    EXPECT_TRUE(draw_board_frame() == without);
}

TEST_F(PieceTest, LandingOutlineOnlyInTheFirstLevelsAndNotCloseToTheLanding) {
    // On an empty board shape 1 lands with its grid row 0 on row -1.
    const struct {
        uint32_t level;
        int32_t row;
        bool outline;
    } cases[] = {
        {1, 15, true}, {2, 15, true}, {3, 15, false}, {40, 15, false},
        {1, 17, true}, {1, 18, false}, {1, 1, true}, {1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << k.level << " row " << k.row);
        reset_game_fields();
        deal_piece(1, k.row, 3);
        level = 3;
        const Frame without = draw_board_frame();
        level = k.level;
        const Frame f = draw_board_frame();
        EXPECT_EQ(!(f == without), k.outline);
        if (k.outline && k.row == 15) {
            // A dark blue frame around the landing place of grid cell (1, 1): board cell (0, 4).
            const Rgb edge = f.at(cell_screen_x(4) - 0.0163f, cell_screen_y(0));
            EXPECT_GT(edge.b, edge.r + 25) << describe(edge);
            if (k.level == 1) save_screenshot(f, "piece_outline");
        }
    }
    // A stack below changes where it lands: resting on row 4, the outline moves up with it.
    reset_game_fields();
    for (int c = 0; c < BOARD_COLUMNS; ++c) board[4][c] = 7;
    deal_piece(1, 15, 3);
    level = 1;
    const Frame f = draw_board_frame();
    const Rgb edge = f.at(cell_screen_x(4) - 0.0163f, cell_screen_y(5));
    EXPECT_GT(edge.b, edge.r + 25) << describe(edge);
}

bool is_cyan(const Rgb& c) { return c.b > 150 && c.r < 80; }

TEST_F(PieceTest, PreviewsGlideFromTheBackPlaceToTheFrontWhenAPieceArrives) {
    next_type = 1;     // red
    second_type = 4;   // cyan
    const float back_x = 0.0075f + 0.7552083f * 0.725f * 0.05f * 2.0f;    // grid cell (2, 2) at the back place
    const float back_y = 0.275f + 0.725f * 0.05f * 2.0f;
    const float front_x = 0.0775f + 0.7552083f * 1.125f * 0.05f;          // grid cell (1, 1) at the front place
    const float front_y = 0.275f + 1.125f * 0.05f;

    spawn_timer = 0;
    Frame f = draw_board_frame();
    EXPECT_TRUE(is_red(f.at(front_x, front_y))) << describe(f.at(front_x, front_y));
    EXPECT_TRUE(is_cyan(f.at(back_x, back_y))) << describe(f.at(back_x, back_y));
    save_screenshot(f, "previews");

    // Just after the arrival the next piece stands where the piece after next stood, as large,
    // and the new piece after next has not grown yet.
    spawn_timer = 1000;
    f = draw_board_frame();
    EXPECT_TRUE(is_red(f.at(back_x, back_y))) << describe(f.at(back_x, back_y));
    EXPECT_FALSE(is_red(f.at(front_x, front_y))) << describe(f.at(front_x, front_y));
}

TEST_F(PieceTest, PausedScreenShowsNoPieceNorPreviews) {
    deal_piece(1, 10, 3);
    next_type = 1;
    const float front_x = 0.0775f + 0.7552083f * 1.125f * 0.05f;
    const float front_y = 0.275f + 1.125f * 0.05f;
    screen_state = SCREEN_PAUSED;
    const Frame f = draw_board_frame();
    EXPECT_FALSE(is_red(f.cell(11, 4))) << describe(f.cell(11, 4));
    EXPECT_EQ(f.at(front_x, front_y).sum(), 0);
}

TEST_F(PieceTest, RescuePictureCyclesBesideTheBoardAtHalfBrightnessAlsoWhilePaused) {
    rescue_available = 1;
    const struct {
        uint32_t time;
        int picture;
    } cases[] = {{0, 0}, {256, 1}, {600, 2}, {800, 0}};
    for (int32_t state : {SCREEN_PLAYING, SCREEN_PAUSED}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(::testing::Message() << "state " << state << " time " << k.time);
            screen_state = state;
            set_clock(k.time);
            const Rgb c = draw_board_frame().at(0.85f, 0.50875f);
            EXPECT_NEAR(c.r, picture_red(k.picture) / 2, 2) << describe(c);
            EXPECT_NEAR(c.g, PICTURE_GREEN / 2, 2) << describe(c);
        }
    }
    // The piller pictures multiply what is behind them: over black nothing shows.
    screen_state = SCREEN_PLAYING;
    piller_mode = 1;
    EXPECT_EQ(draw_board_frame().at(0.85f, 0.50875f).sum(), 0);
    piller_mode = 0;
    rescue_available = 0;
    EXPECT_EQ(draw_board_frame().at(0.85f, 0.50875f).sum(), 0);
}

struct DrillerCase {
    int32_t facing;
    bool walking;
    uint32_t time;
    bool hole_below;     // nothing under the feet
    int32_t jump;
    int32_t time_left;
    int picture;
};

// The driller stands over a board of black blocks, so its picture shows unmixed; each picture
// has its own red.
TEST_F(PieceTest, DrillerPictureFollowsFacingDrillWalkFallAndRunningOut) {
    const DrillerCase cases[] = {
        {FACING_DOWN, false, 0, false, 0, 15000, 0},
        {FACING_DOWN + DRILLING, false, 0, false, 0, 15000, 1},
        {FACING_DOWN + DRILLING, false, 64, false, 0, 15000, 2},
        {FACING_LEFT, false, 0, false, 0, 15000, 5},
        {FACING_LEFT + DRILLING, false, 64, false, 0, 15000, 7},
        {FACING_LEFT, true, 0, false, 0, 15000, 8},
        {FACING_LEFT, true, 256, false, 0, 15000, 9},
        {FACING_RIGHT, false, 0, false, 0, 15000, 10},
        {FACING_RIGHT + DRILLING, false, 0, false, 0, 15000, 11},
        {FACING_RIGHT, true, 256, false, 0, 15000, 14},
        {FACING_RIGHT, false, 0, true, 0, 15000, 3},
        {FACING_LEFT, true, 64, true, 0, 15000, 4},
        {FACING_RIGHT, false, 0, true, 300, 15000, 10},   // a jump is no fall
        {FACING_LEFT, false, 0, false, 0, 500, 5},
        {FACING_LEFT, false, 0, false, 0, 499, 15},
        {FACING_RIGHT + DRILLING, true, 64, true, 0, 250, 15},
        {FACING_DOWN, false, 0, false, 0, 249, 16},
    };
    for (const DrillerCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << "facing " << k.facing << " walking " << k.walking << " time "
                                          << k.time << " hole " << k.hole_below << " jump " << k.jump
                                          << " left " << k.time_left);
        reset_game_fields();
        for (int r = 0; r < VISIBLE_ROWS; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c) board[r][c] = 12;
        if (k.hole_below) board[9][4] = 0;
        play_mode = MODE_DRILLER;
        // Feet in row 9 of column 4; the picture's centre on the middle of cell (10, 4).
        driller_x = 0.2125f / 0.475f;
        driller_y = 0.4875f;
        driller_facing = k.facing;
        driller_walking = k.walking ? 1 : 0;
        jump_timer = k.jump;
        driller_time = k.time_left;
        set_clock(k.time);
        const Frame f = draw_board_frame();
        const Rgb c = f.cell(10, 4);
        EXPECT_NEAR(c.r, picture_red(k.picture), 2) << describe(c);
        EXPECT_NEAR(c.g, PICTURE_GREEN, 2) << describe(c);
    }
}

// Beside the right edge of the board the driller stands on the wall, not in the air; its picture
// falls on the black beyond the board.
TEST_F(PieceTest, DrillerBesideTheBoardDoesNotFall) {
    play_mode = MODE_DRILLER;
    driller_x = (0.05f * 10.0f + 0.0125f) / 0.475f;   // column 10: off the board
    driller_y = 0.4875f;
    driller_facing = FACING_RIGHT;
    const Rgb c = draw_board_frame().at(cell_screen_x(10), cell_screen_y(10));
    EXPECT_NEAR(c.r, picture_red(10), 2) << describe(c);
}

TEST_F(PieceTest, DrillerTimeBarShrinksTowardsTheCentre) {
    play_mode = MODE_DRILLER;
    driller_x = 0.5f;
    driller_y = 0.3f;
    // The fill is 0.2 wide at the start and centred on x = 0.85.
    const float inside_full = 0.85f + 0.09f;
    for (int32_t left : {15000, 3000}) {
        SCOPED_TRACE(left);
        driller_time = left;
        const Frame f = draw_board_frame();
        EXPECT_NEAR(f.at(0.85f, 0.5f).r, 77, 3) << describe(f.at(0.85f, 0.5f));
        EXPECT_EQ(f.at(inside_full, 0.5f).r > 50, left == 15000) << describe(f.at(inside_full, 0.5f));
    }
}

TEST_F(PieceTest, DrillComboShowsAboveFour) {
    play_mode = MODE_DRILLER;
    driller_x = 0.5f;
    driller_y = 0.3f;
    drill_combo = 0;
    const Frame none = draw_board_frame();
    drill_combo = 4;
    EXPECT_TRUE(draw_board_frame() == none);
    drill_combo = 5;
    EXPECT_FALSE(draw_board_frame() == none);
}

TEST_F(PieceTest, BallPlayDrawsPaddleAndBallOnTheTurnedBoardAndItsCombo) {
    play_mode = MODE_BALL;
    board_flip = -1000;
    paddle_x = 0.25f;
    ball_x = 0.5f;
    ball_y = 0.5f;
    ball_dx = 0.003f;
    ball_combo = 2;
    const Frame quiet = draw_board_frame();
    ball_combo = 3;
    const Frame combo = draw_board_frame();
    EXPECT_FALSE(quiet == combo) << "\"x3 Combo\" shows above two hits";
    save_screenshot(combo, "ball_play");
    // Squeezed to nothing while the board stands upright.
    board_flip = 0;
    ball_combo = 0;
    const Frame upright = draw_board_frame();
    paddle_x = 0.5f;
    ball_x = 0.1f;
    EXPECT_TRUE(draw_board_frame() == upright);
}

}  // namespace
