// SPDX-License-Identifier: GPL-3.0-or-later
// Driller play: start and end, sinking, walking, jumping, drilling with its chain points,
// blocks falling into drilled holes, burial, and probes at the board's edge.
#include <cmath>

#include "game_fixture.h"

class Driller : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_piece(0, 20, 3);
        fall_delay = 1 << 30;
        lines_to_go = 100;
        driller_request = 1;
        step();
        EXPECT_EQ(play_mode, MODE_DRILLER);
        heard.clear();
    }

    static void stand_at(float x, float y, int32_t facing = FACING_LEFT) {
        driller_x = x;
        driller_y = y;
        driller_facing = facing;
        jump_timer = 0;
        drill_timer = 0;
    }
};

TEST_F(Driller, StartsAtTheTopAndSinksOntoTheStack) {
    SetUp();
    EXPECT_FLOAT_EQ(driller_x, 0.5f);
    EXPECT_FLOAT_EQ(driller_y, 1.0f);   // it starts after this step's mode step
    EXPECT_EQ(driller_time, 15000);
    EXPECT_EQ(driller_hint, 10000);
    board[0][5] = board[1][5] = board[2][5] = 2;
    step(4000);
    EXPECT_GE(driller_y, 0.15f);            // on top of row 2
    EXPECT_LT(driller_y, 0.15f + 0.00025f);
    EXPECT_EQ(driller_time, 15000 - 4000);
}

TEST_F(Driller, StartSwitchesTheLowPassAndSound) {
    GameTest::SetUp();
    place_piece(0, 20, 3);
    fall_delay = 1 << 30;
    driller_request = 1;
    step();
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{1});
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SE28));
    EXPECT_EQ(driller_request, 0);
}

TEST_F(Driller, WalkingAndItsLimits) {
    struct Case { const char* name; float x; int32_t action; int32_t jump; int32_t block_column; float expect_x; };
    const Case cases[] = {
        {"left", 0.55f, ACTION_LEFT, 0, -1, 0.54f},
        {"right", 0.55f, ACTION_RIGHT, 0, -1, 0.56f},
        {"right while jumping", 0.55f, ACTION_RIGHT, 500, -1, 0.57f},
        {"left wall", 0.005f, ACTION_LEFT, 0, -1, 0.005f},
        {"right wall", 0.995f, ACTION_RIGHT, 0, -1, 0.995f},
        {"block beside", 0.505f, ACTION_LEFT, 0, 4, 0.505f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stand_at(c.x, 0.001f);
        jump_timer = c.jump;
        if (c.block_column >= 0) board[0][c.block_column] = 3;
        press(c.action);
        EXPECT_NEAR(driller_x, c.expect_x, 1e-6);
        EXPECT_EQ(driller_facing, c.action == ACTION_LEFT ? FACING_LEFT : FACING_RIGHT);
    }
}

TEST_F(Driller, WalkingAnimationAndStepSound) {
    stand_at(0.55f, 0.001f, FACING_LEFT);
    screen_time = 0;   // bit 7 clear: the walk flag stays
    press(ACTION_LEFT);
    EXPECT_EQ(driller_walking, 1);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SE30));   // on row 0
    screen_time = 128;
    step();
    EXPECT_EQ(driller_walking, 0);
    heard.clear();
    stand_at(0.55f, 0.5f, FACING_RIGHT);   // in the air: no step sound
    press(ACTION_LEFT);
    EXPECT_EQ(driller_walking, 0);          // it only turned round
    EXPECT_FALSE(heard_cue(CUE_SAMPLE, SAMPLE_SE30));
}

TEST_F(Driller, JumpsFromTheGroundOnly) {
    struct Case { const char* name; float y; int32_t support_row; int32_t overhead_row; int32_t expect_timer; };
    const Case cases[] = {
        {"floor", 0.0001f, -1, -1, 999},   // resting: the next sink would reach 0
        {"on a block", 0.1501f, 2, -1, 999},
        {"block just above", 0.0001f, -1, 1, 849},
        {"hovering just above the floor", 0.001f, -1, -1, 0},
        {"in the air", 0.5f, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stand_at(0.55f, c.y);
        if (c.support_row >= 0) board[c.support_row][5] = 2;
        if (c.overhead_row >= 0) board[c.overhead_row][5] = 2;
        press(ACTION_ROTATE_L);
        EXPECT_EQ(jump_timer, c.expect_timer);
        EXPECT_EQ(heard_cue(CUE_SAMPLE, SAMPLE_SEV8), c.expect_timer != 0);
    }
}

TEST_F(Driller, JumpLiftsAboutARowAndStopsUnderABlock) {
    stand_at(0.55f, 0.0001f);
    press(ACTION_ROTATE_L);
    float highest = 0.0f;
    for (int32_t i = 0; i < 1000; ++i) {
        step();
        highest = std::fmax(highest, driller_y);
    }
    EXPECT_GT(highest, 0.06f);
    EXPECT_LT(highest, 0.08f);
    EXPECT_LT(driller_y, 0.00025f);   // back on the floor

    stand_at(0.55f, 0.09f);           // rising just below a block: it stops there
    board[2][5] = 2;
    jump_timer = 1000;
    highest = 0.0f;
    for (int32_t i = 0; i < 400; ++i) {
        step();
        highest = std::fmax(highest, driller_y);
    }
    EXPECT_GE(highest, 0.09f);
    EXPECT_LT(highest, 0.1f);
}

TEST_F(Driller, DrillChainPoints) {
    level = 2;
    stand_at(0.27f, 0.001f, FACING_RIGHT);   // right part of column 2: faces column 3
    board[0][3] = board[0][4] = board[0][5] = board[1][3] = board[1][4] = 3;
    board[0][6] = 5;
    const uint32_t first = popup_index;
    press(ACTION_ROTATE_R);
    const uint32_t chain[] = {550, 605, 665, 731, 804};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(popup_value[(first + i) % POPUP_SLOTS], chain[i] * 2u);
    EXPECT_EQ(drill_combo, 5);
    EXPECT_EQ(board[0][6], 5);
    EXPECT_EQ(board[1][4], 0);
    EXPECT_EQ(cell_fade_value[1][4], 3);
    EXPECT_EQ(drill_timer, 199);
    EXPECT_EQ(driller_facing, FACING_RIGHT + DRILLING);
    EXPECT_EQ(heard_values(CUE_FREQUENCY), std::vector<int32_t>{static_cast<int32_t>(std::pow(3.0, 0.25) * 22050.0)});
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SEV19));
    step(198);
    EXPECT_EQ(driller_facing, FACING_RIGHT + DRILLING);
    step();
    EXPECT_EQ(driller_facing, FACING_RIGHT);
}

TEST_F(Driller, DrillReachesEveryRowTheDrillerFaces) {
    // The area is the target cell and a block of its colour just below it; a block of the
    // same colour just above belongs to the area only below row 20.
    struct Case { const char* name; float x, y; int32_t facing; int32_t support_row; int32_t target_row; int32_t target_column; };
    const Case cases[] = {
        {"right on the floor", 0.58f, 0.001f, FACING_RIGHT, -1, 0, 6},
        {"left, halfway up", 0.52f, 0.5001f, FACING_LEFT, 9, 10, 4},
        {"right, on a stack up to row 19", 0.58f, 1.0f, FACING_RIGHT, 19, 20, 6},
        {"left, on a stack up to row 19", 0.52f, 1.0f, FACING_LEFT, 19, 20, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stand_at(c.x, c.y, c.facing);
        if (c.support_row >= 0) board[c.support_row][5] = 1;
        board[c.target_row][c.target_column] = 3;
        if (c.target_row > 0) board[c.target_row - 1][c.target_column] = 3;
        board[c.target_row + 1][c.target_column] = 3;
        press(ACTION_ROTATE_R);
        EXPECT_EQ(static_cast<int32_t>(20.0f * driller_y), c.target_row);   // it stayed where it stood
        EXPECT_EQ(board[c.target_row][c.target_column], 0);
        EXPECT_EQ(cell_fade_value[c.target_row][c.target_column], 3);
        const bool above_in_area = c.target_row + 1 < VISIBLE_ROWS;
        EXPECT_EQ(board[c.target_row + 1][c.target_column], above_in_area ? 0 : 3);
        EXPECT_EQ(drill_combo, (c.target_row > 0 ? 2 : 1) + (above_in_area ? 1 : 0));
        EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SEV19));
    }
}

TEST_F(Driller, DrillFillGrowsTheChainOverTheArea) {
    for (int32_t c = 0; c < 7; ++c) board[4][c] = 2;
    board[5][0] = 2;
    int32_t chain = 500;
    int32_t count = 0;
    drill_fill(4, 3, 2, chain, count);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(chain, 1069);   // 550 605 665 731 804 884 972 1069: each trunc(previous x 1.1)
    int32_t missed_chain = 500;
    int32_t missed = 0;
    drill_fill(4, 3, 2, missed_chain, missed);   // nothing of that colour left there
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(missed_chain, 500);
}

TEST_F(Driller, DrilledSpecialBlocksHaveNoEffect) {
    stand_at(0.25f, 0.001f, FACING_DOWN);
    driller_y = 0.0501f;   // row 1, standing on row 0
    board[0][2] = CELL_BURST;
    board[0][3] = CELL_BURST;
    press(ACTION_ROTATE_R);
    EXPECT_EQ(board[0][2], 0);
    EXPECT_EQ(board[0][3], 0);
    EXPECT_EQ(drill_combo, 2);
    EXPECT_EQ(burst_timer, 0);
}

TEST_F(Driller, DrillWithoutATarget) {
    struct Case { const char* name; float x, y; int32_t facing; int32_t jump; int32_t expect_timer; };
    const Case cases[] = {
        {"left wall", 0.05f, 0.001f, FACING_LEFT, 0, 199},
        {"right wall", 0.95f, 0.001f, FACING_RIGHT, 0, 199},
        {"floor", 0.55f, 0.001f, FACING_DOWN, 0, 199},
        {"while jumping", 0.55f, 0.5f, FACING_DOWN, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        stand_at(c.x, c.y, c.facing);
        jump_timer = c.jump;
        for (int32_t col = 0; col < BOARD_COLUMNS; ++col) board[5][col] = col == 3 ? 0 : 6;   // elsewhere
        press(ACTION_ROTATE_R);
        EXPECT_EQ(drill_timer, c.expect_timer);
        EXPECT_EQ(driller_facing, c.facing + (c.expect_timer ? DRILLING : 0));
        EXPECT_EQ(drill_combo, 0);
        EXPECT_EQ(board[5][0], 6);
    }
}

TEST_F(Driller, BlocksDropIntoDrilledHolesEvery41Steps) {
    stand_at(0.15f, 0.001f);
    board[0][5] = board[1][5] = 1;
    cell_fade[2][5] = cell_fade[3][5] = 1000;   // two drilled cells
    board[4][5] = 7;
    board[5][5] = 8;
    step(15);
    EXPECT_EQ(board[4][5], 7);
    step();   // the holes' fade passes 985 = 41 x 24 + 1: the run drops onto row 3
    EXPECT_EQ(board[3][5], 7);
    EXPECT_EQ(board[4][5], 8);
    EXPECT_EQ(board[5][5], 0);
    step(40);
    EXPECT_EQ(board[3][5], 7);
    step();   // 944: and onto row 2
    EXPECT_EQ(board[2][5], 7);
    EXPECT_EQ(board[3][5], 8);
    EXPECT_EQ(board[4][5], 0);
    step(200);
    EXPECT_EQ(board[2][5], 7);   // filled: no further moves
}

TEST_F(Driller, BuriedDrillerEnds500StepsLater) {
    stand_at(0.55f, 0.1001f);   // row 2, on the block of row 1
    board[1][5] = 1;
    cell_fade[2][5] = 1000;     // a drilled hole where it stands
    board[3][5] = 4;
    step(16);
    EXPECT_EQ(board[2][5], 4);
    EXPECT_EQ(driller_time, 500);
    step(499);
    EXPECT_EQ(play_mode, MODE_DRILLER);
    heard.clear();
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{0});
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SE29));
}

TEST_F(Driller, LastStepsAreWithoutControl) {
    stand_at(0.55f, 0.001f);
    driller_time = 400;
    press(ACTION_LEFT);
    EXPECT_FLOAT_EQ(driller_x, 0.55f);
    driller_time = 2;
    step();
    EXPECT_EQ(play_mode, MODE_DRILLER);
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(driller_over, 0);
}

TEST_F(Driller, ProbeBeyondTheRightWallReadsNoBlock) {
    // Pushing right at the right wall asks about column 10; the cell after row 5's last one
    // in memory is row 6 column 0, which must not count as a block beside the driller.
    stand_at(0.995f, 0.27f, FACING_RIGHT);
    board[6][0] = 3;
    press(ACTION_RIGHT);
    EXPECT_NEAR(driller_y, 0.27f - 0.00025f, 1e-6);   // it went on sinking
    EXPECT_FLOAT_EQ(driller_x, 0.995f);               // and the wall stopped it
}

TEST_F(Driller, TurningDuringTheDrillKeepsAValidFacing) {
    stand_at(0.95f, 0.0001f, FACING_RIGHT);
    press(ACTION_ROTATE_R);                // against the wall: the animation only
    ASSERT_EQ(driller_facing, FACING_RIGHT + DRILLING);
    press(ACTION_LEFT);                    // turning round replaces the drilling facing
    EXPECT_EQ(driller_facing, FACING_LEFT);
    step(200);
    EXPECT_EQ(drill_timer, 0);
    EXPECT_EQ(driller_facing, FACING_LEFT);   // not 0 - DRILLING
}
