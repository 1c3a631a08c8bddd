// SPDX-License-Identifier: GPL-3.0-or-later
// Firing the special, the board's turn-over, and the ball: bounces, speed-ups, limits, block
// hits, combo points, the floor and the end of ball play.
#include <cmath>

#include "game_fixture.h"

// Drives the game one step at a time from a special or a hand-placed ball and checks the board,
// speed, sounds and mode that come out. Tests that need a moving ball call start_running first,
// which fires the special and waits out the turn; they then overwrite the ball's globals and step
// again. Ball coordinates run from 0 to 1 along the board's own axes, so x times 10 gives the
// column and y times 20 the row, even while the board is turned over. The state is global, so a
// test that loops over cases calls SetUp again for a fresh game.
class BallPlay : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_piece(0, 20, 3);
        // This must follow place_piece, which sets the delay to 0; the huge value keeps the piece
        // from falling during thousands of steps.
        fall_delay = 1 << 30;
        lines_to_go = 100;
    }

    // Ball play running with the board turned over, the floor in place, nothing else on it.
    static void start_running() {
        // The press already runs one step and leaves board_flip at -1, so 999 more reach -1000;
        // the ball first moves in the step after that.
        power_bar = 20;
        press(ACTION_SPECIAL);
        ASSERT_EQ(play_mode, MODE_BALL);
        step(999);
        ASSERT_EQ(board_flip, -1000);
        board[5][0] = 2;   // one block far away keeps the board from being emptied
        heard.clear();
    }

    // The pitch grows with the root of the speed before the bounce: 0.001 gives sqrt(15) x 22050,
    // about 85399 Hz.
    static int32_t bounce_hz(float dx, float dy, double f) {
        return static_cast<int32_t>(std::sqrt((std::fabs(static_cast<double>(dx)) + std::fabs(static_cast<double>(dy))) * 15000.0) * f);
    }
};

TEST_F(BallPlay, SpecialNeedsAFullBar) {
    power_bar = 19;
    press(ACTION_SPECIAL);
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(power_bar, 19);

    power_bar = 20;
    press(ACTION_SPECIAL);
    EXPECT_EQ(power_bar, 0);
    EXPECT_EQ(special_request, 0);   // taken up in the same step
    EXPECT_EQ(play_mode, MODE_BALL);
    EXPECT_EQ(board_flip, -1);
    EXPECT_EQ(ball_time, 15000);
    EXPECT_TRUE(heard_cue(CUE_LOOP_MODE, 1));     // the bar's loop ends its pass
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{1});
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SE28));
    // The floor spans columns 1 to 8 of row 19, while its two ends sit one row lower, in row 18 at
    // columns 0 and 9.
    for (int32_t c = 1; c <= 8; ++c) EXPECT_EQ(board[19][c], 4);
    EXPECT_EQ(board[19][0], 0);
    EXPECT_EQ(board[18][0], 1);
    EXPECT_EQ(board[18][9], 1);
}

// Drops 300 ms and 501 ms old bracket the waiting time. The refused press leaves the bar at 20, so
// the second one needs no refill.
TEST_F(BallPlay, SpecialRightAfterADropDoesNotFire) {
    power_bar = 20;
    last_drop_time = screen_time - 300;
    press(ACTION_SPECIAL);
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(power_bar, 20);
    last_drop_time = screen_time - 501;
    press(ACTION_SPECIAL);
    EXPECT_EQ(play_mode, MODE_BALL);
}

TEST_F(BallPlay, BallStandsStillWhileTheBoardTurns) {
    power_bar = 20;
    press(ACTION_SPECIAL);
    // Set by hand because press would step at once; step clears the flag after its first pass, so
    // the paddle is asked to move just once during the turn.
    action_flags[ACTION_RIGHT] = 1;
    step(999);
    EXPECT_EQ(board_flip, -1000);
    EXPECT_FLOAT_EQ(ball_x, 0.5f);
    EXPECT_FLOAT_EQ(ball_y, 0.89f);
    EXPECT_FLOAT_EQ(paddle_x, 0.4f);
    step();
    EXPECT_FLOAT_EQ(ball_x, 0.5f + 0.0002666f);
    EXPECT_FLOAT_EQ(ball_y, 0.89f - 0.0003666f);
}

TEST_F(BallPlay, Bounces) {
    struct Case {
        const char* name;
        float x, y, dx, dy, paddle;
        float expect_x, expect_y, expect_dx, expect_dy;
        double hz_factor;   // 0: no bounce sound
    };
    // Expected positions are mirrored at the edge: 0.0001 - 0.001 = -0.0009 becomes 0.0009, 1.0005
    // becomes 0.9995, and 0.907 at the paddle's line of 0.9 becomes 1.8 - 0.907 = 0.893. A bounce
    // adds about 2.5 percent to the speed. Near a paddle end, a ball heading inwards is also sent
    // back sideways. The speed limit acts after the move: the ball still travels 0.03, then dx
    // drops to 0.01.
    const Case cases[] = {
        {"left wall", 0.0001f, 0.5f, -0.001f, 0.0f, 0.4f, 0.0009f, 0.5f, 0.001025f, 0.0f, 22050.0},
        {"right wall", 0.9995f, 0.5f, 0.001f, 0.0f, 0.4f, 0.9995f, 0.5f, -0.001025f, 0.0f, 22050.0},
        {"bottom", 0.55f, 0.0005f, 0.0f, -0.001f, 0.4f, 0.55f, 0.0005f, 0.0f, 0.0010251f, 22050.0},
        {"paddle middle", 0.5f, 0.905f, 0.0f, 0.002f, 0.4f, 0.5f, 1.8f - 0.907f, 0.0f, -0.0020502f, 44100.0},
        {"paddle left end", 0.42f, 0.905f, 0.001f, 0.002f, 0.4f, 0.421f, 1.8f - 0.907f, -0.0010251f, -0.0020502f, 44100.0},
        {"paddle right end", 0.63f, 0.905f, -0.001f, 0.002f, 0.4f, 0.629f, 1.8f - 0.907f, 0.0010251f, -0.0020502f, 44100.0},
        {"missed paddle", 0.2f, 0.905f, 0.0f, 0.002f, 0.4f, 0.2f, 0.907f, 0.0f, 0.002f, 0.0},
        {"speed limit", 0.5f, 0.5f, 0.03f, -0.02f, 0.4f, 0.53f, 0.48f, 0.01f, -0.01f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        start_running();
        ball_x = c.x;
        ball_y = c.y;
        ball_dx = c.dx;
        ball_dy = c.dy;
        paddle_x = c.paddle;
        // A count other than 0 lets the last check tell the paddle's reset from a wall bounce.
        ball_combo = 3;
        step();
        EXPECT_NEAR(ball_x, c.expect_x, 1e-6);
        EXPECT_NEAR(ball_y, c.expect_y, 1e-6);
        EXPECT_NEAR(ball_dx, c.expect_dx, 1e-7);
        EXPECT_NEAR(ball_dy, c.expect_dy, 1e-7);
        const std::vector<int32_t> hz = heard_values(CUE_FREQUENCY);
        if (c.hz_factor == 0.0) {
            EXPECT_TRUE(hz.empty());
        } else {
            ASSERT_EQ(hz.size(), 1u);
            EXPECT_NEAR(hz[0], bounce_hz(c.dx, c.dy, c.hz_factor), 2);
        }
        EXPECT_EQ(ball_combo, c.hz_factor == 44100.0 ? 0 : 3);   // the paddle resets the count
    }
}

TEST_F(BallPlay, FloorCatchesTheBallButNotAtTheSides) {
    start_running();
    // The move ends at y = 0.955, row 19 and column 5; the paddle is parked at the far left so
    // that the floor alone can stop the ball.
    ball_x = 0.55f;
    ball_y = 0.945f;
    ball_dx = 0.0f;
    ball_dy = 0.01f;
    paddle_x = 0.0f;
    step();
    EXPECT_EQ(board[19][5], 0);
    EXPECT_EQ(cell_fade_value[19][5], 4);
    EXPECT_NEAR(ball_dy, -0.010251f, 1e-7);
    EXPECT_EQ(ball_combo, 1);
    EXPECT_EQ(heard_values(CUE_FREQUENCY).back(), static_cast<int32_t>(std::pow(4.0, 0.25) * 22050.0));
    EXPECT_EQ(play_mode, MODE_BALL);

    ball_x = 0.05f;   // column 0 of row 19 has no floor
    // Starting past row 18, the ball avoids the floor's end at column 0 and leaves the board at
    // 1.005.
    ball_y = 0.995f;
    ball_dy = 0.01f;
    heard.clear();
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(board_flip, 999);
    EXPECT_EQ(ball_over, 0);
    for (int32_t c = 1; c <= 8; ++c) EXPECT_EQ(board[19][c], 0);
    EXPECT_EQ(board[18][0], 0);
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{0});
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SE29));
    step(999);
    EXPECT_EQ(board_flip, 0);
}

TEST_F(BallPlay, ComboPointsGrowUntilThePaddle) {
    start_running();
    level = 2;
    for (int32_t c = 0; c < 5; ++c) board[5][c] = 3;
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // A resting ball set inside a block still hits it. Row 5 comes from 0.26 x 20 = 5.2, and
        // at level 2 the five hits give 1000, 2000, up to 5000 points.
        ball_x = 0.05f + 0.1f * static_cast<float>(i);
        ball_y = 0.26f;
        ball_dx = 0.0f;
        ball_dy = 0.0f;
        step();
        EXPECT_EQ(board[5][i], 0);
        EXPECT_EQ(ball_combo, i + 1);
        EXPECT_EQ(latest_popup(), static_cast<uint32_t>(i + 1) * 500u * 2u);
    }
}

TEST_F(BallPlay, FloorFadesWhenItsTimeRunsOut) {
    start_running();
    ball_time = 1;
    ball_x = 0.5f;
    ball_y = 0.5f;
    ball_dx = ball_dy = 0.0f;
    step();
    for (int32_t c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(board[19][c], 0);
        EXPECT_EQ(cell_fade_value[19][c], 4);
        // Odd columns fade from 800 and even ones from 1000; the same step already takes 1 off,
        // leaving 799 and 999.
        EXPECT_EQ(cell_fade[19][c], (c % 2 == 1 ? 800 : 1000) - 1);
    }
    EXPECT_EQ(board[18][0], 0);
    EXPECT_EQ(cell_fade[18][9], 999);
    step(10);
    EXPECT_EQ(ball_time, -10);   // counts on; ball play goes on until the ball is lost
    EXPECT_EQ(play_mode, MODE_BALL);
}

TEST_F(BallPlay, EmptyingTheBoardEndsBallPlayWithTheBonus) {
    start_running();
    // The floor has to go first, so that the block at row 7, column 7 is really the last one on
    // the board.
    ball_time = 1;
    step();              // the floor goes
    board[5][0] = 0;
    board[7][7] = 5;     // the last block
    ball_x = 0.75f;
    ball_y = 0.37f;
    ball_dx = ball_dy = 0.0f;
    rescue_available = 0;
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(rescue_available, 1);
    EXPECT_EQ(all_clear_timer, 7999);
    EXPECT_EQ(latest_popup(), 100000u);
}

TEST_F(BallPlay, SpecialFiredWhileTurningBackWaits) {
    board_flip = 500;
    power_bar = 20;
    press(ACTION_SPECIAL);
    EXPECT_EQ(special_request, 1);
    // The press took the turn from 500 to 499. The step that reaches 0 does not fire yet; the
    // special is taken up in the following one.
    step(499);
    EXPECT_EQ(board_flip, 0);
    EXPECT_EQ(play_mode, MODE_FALLING);
    step();
    EXPECT_EQ(play_mode, MODE_BALL);
    EXPECT_EQ(special_request, 0);
}

TEST_F(BallPlay, RescueInTheStepThatFiredWaitsForBallPlayToEnd) {
    power_bar = 20;
    board[18][5] = 2;   // high enough for the rescue in the same step
    // Both requests arise in one step and the special wins, leaving driller_request set until ball
    // play is over.
    press(ACTION_SPECIAL);
    EXPECT_EQ(play_mode, MODE_BALL);
    EXPECT_EQ(driller_request, 1);
    step(999);
    ball_over = 1;
    step();
    EXPECT_EQ(play_mode, MODE_DRILLER);   // the rescue follows the end of ball play
    EXPECT_EQ(board_flip, 999);
}

TEST_F(BallPlay, MovementNeverPassesTheLimit) {
    start_running();
    for (int32_t i = 0; i < 200000 && play_mode == MODE_BALL; ++i) {
        if (i % 7 == 0) {
            // Half the paddle's width of 0.25 centres it under the ball. Between corrections the
            // ball drifts at most 7 x 0.01 = 0.07 sideways, so it stays over the paddle.
            paddle_x = std::fmin(std::fmax(ball_x - 0.125f, 0.0f), 0.75f);   // a perfect player
        }
        step();
        ASSERT_LE(std::fabs(ball_dx), 0.01f);
        ASSERT_LE(std::fabs(ball_dy), 0.01f);
        ASSERT_GE(ball_x, 0.0f);
        // Strictly below 1, since x = 1.0 would give column 10, outside the board.
        ASSERT_LT(ball_x, 1.0f);
    }
}

TEST_F(BallPlay, PaddleStaysWithinItsRange) {
    start_running();
    ball_dx = ball_dy = 0.0f;
    ball_x = ball_y = 0.5f;
    // Twelve presses are more than enough to cover 0.4 to the left, and twenty to cover 0.75 to
    // the right, so both runs end against a limit.
    for (int32_t i = 0; i < 12; ++i) press(ACTION_LEFT);
    EXPECT_NEAR(paddle_x, 0.0f, 1e-6);
    for (int32_t i = 0; i < 20; ++i) press(ACTION_RIGHT);
    EXPECT_NEAR(paddle_x, 0.75f, 1e-6);
}

TEST_F(BallPlay, SpecialWaitingWhileTheDrillerPlaysWaitsForItsEnd) {
    board_flip = 5;          // turning back: the special waits
    power_bar = 20;
    press(ACTION_SPECIAL);
    // Placed after the press, so the special is already waiting on the turn when the rescue
    // starts; here the driller goes first.
    board[18][5] = 2;        // meanwhile the rescue comes
    step();
    ASSERT_EQ(play_mode, MODE_DRILLER);
    step(10);
    EXPECT_EQ(board_flip, 0);
    EXPECT_EQ(play_mode, MODE_DRILLER);   // not cut off
    EXPECT_EQ(special_request, 1);
    driller_time = 1;
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    step();
    EXPECT_EQ(play_mode, MODE_BALL);      // the next step's mode changes take it up
}
