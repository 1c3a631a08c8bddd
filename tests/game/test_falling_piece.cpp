// SPDX-License-Identifier: GPL-3.0-or-later
// The falling piece: the deal, Drop and hard drop, gravity and the lock, moves and turns,
// the power bar per ten pieces, game over, crowding and the rescue trigger.
#include "game_fixture.h"

using FallingPiece = GameTest;

static std::vector<int32_t> grid_rows(const int32_t g[4][4]) {
    std::vector<int32_t> rows;   // each row as a 4-digit number, row 0 first
    for (int32_t k = 0; k < 4; ++k) rows.push_back(g[k][0] * 1000 + g[k][1] * 100 + g[k][2] * 10 + g[k][3]);
    return rows;
}

TEST_F(FallingPiece, NewGameDealsFromTheSharedGenerator) {
    random_state = 1;   // draws 41, 18467, 6334: (v / 64) mod 7 = 0, 1, 0
    new_game();
    EXPECT_EQ(piece_type, 0);
    EXPECT_EQ(next_type, 1);
    EXPECT_EQ(second_type, 0);
    EXPECT_EQ(grid_rows(piece_grid), grid_rows(PIECE_SHAPES[0]));
    // Each spawn moves the queue on and draws once: 26500 / 64 mod 7 = 1, then 19169 -> 5.
    spawn_next_piece();
    EXPECT_EQ(piece_type, 1);
    EXPECT_EQ(next_type, 0);
    EXPECT_EQ(second_type, 1);
    spawn_next_piece();
    EXPECT_EQ(piece_type, 0);
    EXPECT_EQ(next_type, 1);
    EXPECT_EQ(second_type, 5);
    EXPECT_EQ(spawn_timer, 1000);
    EXPECT_EQ(piece_row, 20);
    EXPECT_EQ(piece_column, 3);
}

TEST_F(FallingPiece, DropActsOnlyBelowRow18) {
    struct Case { int32_t row; int32_t expect_row; int32_t expect_delay; uint32_t expect_points; };
    const Case cases[] = {
        {17, 16, 7499 - 399 * 10, 1},   // 400 iterations: one row, then 399 burn the delay
        {18, 17, 7499, 0},              // no effect at all
        {20, 19, 7499, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SetUp();
        place_piece(3, c.row, 3);
        press(ACTION_DROP);
        EXPECT_EQ(piece_row, c.expect_row);
        EXPECT_EQ(fall_delay, c.expect_delay);
        EXPECT_EQ(all_points(), c.expect_points);
    }
}

TEST_F(FallingPiece, HardDropWaitsBelowRow18ThenFallsAndLocks) {
    level = 2;
    place_piece(3, 20, 3);
    hard_drop_request = 1;
    int32_t steps = 0;
    int32_t row_before = piece_row;
    while (hard_drop_request && steps < 5000) {
        EXPECT_GE(row_before, 18);   // still set after every step that began at row 18 or above
        row_before = piece_row;
        step();
        ++steps;
    }
    ASSERT_EQ(hard_drop_request, 0);
    EXPECT_EQ(row_before, 17);
    // The square's lowest cells stand on row 0 and it locked within the step.
    EXPECT_EQ(board[0][4], 4);
    EXPECT_EQ(board[1][5], 4);
    EXPECT_EQ(piece_row, 20);
    EXPECT_EQ(pieces_locked, 2u);
    EXPECT_EQ(all_points(), 2u * 200u + 2u * 50u);
}

TEST_F(FallingPiece, RestingPieceLocksAfter1000Iterations) {
    place_piece(3, -1, 3);   // the square resting on the floor
    step(500);
    press(ACTION_LEFT);      // sliding along the floor keeps the count
    EXPECT_EQ(piece_column, 2);
    EXPECT_EQ(lock_counter, 501);
    step(499);
    EXPECT_EQ(lock_counter, 1000);
    EXPECT_EQ(board[0][3], 0);
    step();
    EXPECT_EQ(board[0][3], 4);
    EXPECT_EQ(board[1][4], 4);
    EXPECT_EQ(piece_row, 20);
    EXPECT_TRUE(heard_cue(CUE_VARIANT, FAMILY_SFX));
}

TEST_F(FallingPiece, FallDelayResetsTheLockCount) {
    place_piece(3, -1, 3);
    step(300);
    fall_delay = 25;   // as after a fall: the count starts again
    step(3);
    EXPECT_EQ(lock_counter, 0);
    step(1000);
    EXPECT_EQ(board[0][4], 0);
    step();
    EXPECT_EQ(board[0][4], 4);
}

TEST_F(FallingPiece, TurnTables) {
    struct Case { int32_t shape; bool left; std::vector<int32_t> rows; };
    const Case cases[] = {
        {0, true, {0, 1111, 0, 0}},
        {0, false, {0, 0, 1111, 0}},
        {1, true, {0, 20, 220, 200}},
        {4, true, {0, 50, 550, 50}},      // the T's stem turns to the left
        {4, false, {0, 50, 55, 50}},      // ... and to the right
        {5, true, {0, 600, 666, 0}},
        {6, false, {0, 7, 777, 0}},       // the foot turns from top right to bottom right
        {3, true, {0, 440, 440, 0}},      // the square looks the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << (c.left ? " left" : " right"));
        int32_t g[4][4];
        std::memcpy(g, PIECE_SHAPES[c.shape], sizeof g);
        if (c.left) {
            turn_grid_left(g, c.shape);
        } else {
            turn_grid_right(g, c.shape);
        }
        EXPECT_EQ(grid_rows(g), c.rows);
    }
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        SCOPED_TRACE(shape);
        int32_t g[4][4];
        std::memcpy(g, PIECE_SHAPES[shape], sizeof g);
        for (int32_t i = 0; i < 4; ++i) turn_grid_left(g, shape);
        EXPECT_EQ(grid_rows(g), grid_rows(PIECE_SHAPES[shape]));
        turn_grid_left(g, shape);
        turn_grid_right(g, shape);
        EXPECT_EQ(grid_rows(g), grid_rows(PIECE_SHAPES[shape]));
    }
}

TEST_F(FallingPiece, BarAlternatesWhicheverTurnKey) {
    place_piece(0, 10, 3);
    fall_delay = 1 << 30;
    press(ACTION_ROTATE_L);
    EXPECT_EQ(rotation_state, 1);
    EXPECT_EQ(turn_offset, 999);
    EXPECT_EQ(grid_rows(piece_grid), (std::vector<int32_t>{0, 1111, 0, 0}));
    step(111);
    ASSERT_EQ(turn_offset, 0);
    press(ACTION_ROTATE_L);   // the second left press turns right: back to upright
    EXPECT_EQ(rotation_state, 0);
    EXPECT_EQ(turn_offset, -999);
    EXPECT_EQ(grid_rows(piece_grid), grid_rows(PIECE_SHAPES[0]));
    step(111);
    press(ACTION_ROTATE_R);   // from upright either key turns left
    EXPECT_EQ(rotation_state, 1);
}

TEST_F(FallingPiece, PressesDuringAnAnimationAreLost) {
    place_piece(4, 10, 3);
    fall_delay = 1 << 30;
    press(ACTION_ROTATE_L);
    step(110);
    press(ACTION_ROTATE_L);   // offset was 9: eased to 0, press lost
    EXPECT_EQ(rotation_state, 1);
    press(ACTION_ROTATE_L);
    EXPECT_EQ(rotation_state, 2);

    press(ACTION_LEFT);
    EXPECT_EQ(piece_column, 2);
    step(36);
    press(ACTION_LEFT);       // 37th step after the move: lost
    EXPECT_EQ(piece_column, 2);
    press(ACTION_LEFT);
    EXPECT_EQ(piece_column, 1);
}

TEST_F(FallingPiece, LeftAndRightTogetherEndOnTheRight) {
    place_piece(3, 10, 3);
    action_flags[ACTION_LEFT] = 1;
    action_flags[ACTION_RIGHT] = 1;
    step();
    EXPECT_EQ(piece_column, 3);
    EXPECT_EQ(slide_offset, -999);
}

TEST_F(FallingPiece, TurnThatDoesNotFitIsRefused) {
    place_piece(0, 10, -1);   // the bar against the left wall
    fall_delay = 1 << 30;
    press(ACTION_ROTATE_L);
    EXPECT_EQ(grid_rows(piece_grid), grid_rows(PIECE_SHAPES[0]));
    EXPECT_EQ(rotation_state, 0);
    EXPECT_EQ(turn_offset, 0);
    EXPECT_EQ(blocked_flash, 199);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_BLOCKED));
    step();
    EXPECT_EQ(blocked_flash, 198);
}

TEST_F(FallingPiece, TenthPieceFillsTheBar) {
    pieces_locked = 9;
    power_bar = 19;
    place_piece(3, -1, 3);
    lock_counter = 1000;
    step();
    EXPECT_EQ(pieces_locked, 10u);
    EXPECT_EQ(power_bar, 20);
    EXPECT_EQ(bar_full_hint, 5000);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR));
    EXPECT_TRUE(heard_cue(CUE_LOOP_MODE, 4));
}

TEST_F(FallingPiece, BarPassingTwentyIsCappedInTheSameStep) {
    pieces_locked = 19;
    power_bar = 20;
    place_piece(3, -1, 3);
    lock_counter = 1000;
    step();
    EXPECT_EQ(power_bar, 20);
    EXPECT_FALSE(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR));
}

TEST_F(FallingPiece, GameOverWhenTheNewPieceOverlapsAHiddenRow) {
    board[22][4] = 1;   // under the bar's column at the spawn place
    next_type = 0;
    place_piece(3, -1, 0);
    lock_counter = 1000;
    step();
    EXPECT_EQ(end_fade.load(), 10000);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_GAMEOVER));
    const int32_t row = piece_row;
    step(100);
    EXPECT_EQ(piece_row, row);   // only the fade runs now
    EXPECT_EQ(end_fade.load(), 9900);
}

TEST_F(FallingPiece, CrowdingFeedsTheStaticAndCallsTheDriller) {
    place_piece(0, 20, 3);
    fall_delay = 1 << 30;
    for (int32_t r = 0; r < 9; ++r) fill_row(r, 1, r % 10);   // 81 cells, no full row
    board[9][0] = board[9][1] = board[9][2] = board[9][3] = 2;   // 85
    step();
    EXPECT_FLOAT_EQ(static_level.load(), 1.0f);
    EXPECT_EQ(heard_values(CUE_STATIC), std::vector<int32_t>{1});
    EXPECT_EQ(driller_request, 0);

    board[18][5] = 3;   // the stack reaches row 18: the rescue comes, once
    step();
    EXPECT_EQ(driller_request, 0);   // taken up in the same step
    EXPECT_EQ(play_mode, MODE_DRILLER);
    EXPECT_EQ(rescue_available, 0);
}

TEST_F(FallingPiece, RescueTriggersOncePerAllClear) {
    place_piece(0, 20, 3);
    fall_delay = 1 << 30;
    board[19][0] = 1;
    step();
    ASSERT_EQ(play_mode, MODE_DRILLER);
    play_mode = MODE_FALLING;
    step(10);
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(driller_request, 0);
    fill_row(0);   // an all clear gives the rescue back
    board[19][0] = 0;
    step();
    EXPECT_EQ(rescue_available, 1);
}
