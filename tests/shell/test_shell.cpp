// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's own rules: start-up flags, the reshape floor and the frame driver's step loop.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "base/display_modes.h"
#include "shell/game_display.h"
#include "base/screen_state.h"
#include "shell/screens.h"
#include "shell/startup.h"

// These tests drive the shell's functions through shared globals: each one sets the inputs, makes
// the call and reads the globals back. The start-up and reshape tests walk tables of inputs and
// expected results. The frame driver tests set prev_screen_time and screen_time, whose difference
// in milliseconds becomes the number of steps, and count joystick polls through a replaced hook.
// Globals outlive a test, so the fixture restarts the game and the counters before each one.
struct FlagCase {
    int month, day;
    const char* command_line;
    uint8_t piller, fullscreen;
};

TEST(StartupFlags, DateRuleAndCommandLineWords) {
    const FlagCase cases[] = {
        {1, 1, "", 1, 1},                       // New Year: piller without any word
        {4, 1, "", 1, 1},                       // 1 April likewise
        {4, 2, "", 0, 1},
        {12, 1, "", 0, 1},
        {6, 15, "piller ", 1, 1},
        {6, 15, "windowed ", 0, 0},
        {6, 15, "xwindowedx pillers ", 1, 0},   // plain substring search anywhere
        {6, 15, "Windowed PILLER ", 0, 1},      // case-sensitive
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.command_line);
        // Both flags are reset per row so that one row's result cannot leak into the next.
        piller_mode = 0;
        settings.fullscreen = 1;
        apply_startup_flags(c.month, c.day, c.command_line);
        EXPECT_EQ(piller_mode, c.piller);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
    }
}

TEST(Reshape, SizesBelowTwoAreRaisedAndStored) {
    const int cases[][4] = {{0, 0, 2, 2}, {1, 1, 2, 2}, {1, 300, 2, 300}, {800, 600, 800, 600}};
    for (const auto& c : cases) {
        on_reshape(c[0], c[1]);
        EXPECT_EQ(settings.window_width, c[2]);
        EXPECT_EQ(settings.window_height, c[3]);
    }
}

namespace {
int polls = 0;
void count_poll() { ++polls; }
// -1 never matches, since polls counts up from 0.
int32_t leave_after_polls = -1;
void poll_that_quits() {
    ++polls;
    if (polls == leave_after_polls) screen_state = SCREEN_SCORES;
}

struct FrameDriver : ::testing::Test {
    void SetUp() override {
        new_game();
        polls = 0;
        // Leftover steps carry over between calls, so a nonzero start would shift the poll counts.
        joy_poll_steps = 0;
        force_joystick_poll = count_poll;
    }
};
}  // namespace

TEST_F(FrameDriver, AStallOfTwoSecondsRunsTwoThousandStepsAnd55Polls) {
    screen_state = SCREEN_PLAYING;
    prev_screen_time = 1000;
    screen_time = 3000;
    ASSERT_TRUE(run_game_steps());
    EXPECT_EQ(polls, 55);              // every 36 steps: 2000 / 36
    // 55 polls use 1980 steps, which leaves 20 towards the next poll.
    EXPECT_EQ(joy_poll_steps, 2000u - 55u * 36u);
}

TEST_F(FrameDriver, NoTimePassedMeansNoStepAndFlagsStaySet) {
    screen_state = SCREEN_PLAYING;
    prev_screen_time = screen_time = 500;
    action_flags[ACTION_LEFT] = 1;
    ASSERT_TRUE(run_game_steps());
    EXPECT_EQ(action_flags[ACTION_LEFT], 1);
    screen_time = 501;
    ASSERT_TRUE(run_game_steps());
    EXPECT_EQ(action_flags[ACTION_LEFT], 0);   // acted in exactly one step
}

TEST_F(FrameDriver, PausedStepsPollAndClearButDoNotPlay) {
    screen_state = SCREEN_PAUSED;
    const int32_t row_before = piece_row;
    const uint32_t score_before = score;
    prev_screen_time = 0;
    screen_time = 5000;
    // A pending drop would show up in the row or score if a paused step played it.
    action_flags[ACTION_DROP] = 1;
    ASSERT_TRUE(run_game_steps());
    // 138 * 36 = 4968, and the remaining 32 steps are too few for another poll.
    EXPECT_EQ(polls, 138);
    EXPECT_EQ(piece_row, row_before);
    EXPECT_EQ(score, score_before);
    EXPECT_EQ(action_flags[ACTION_DROP], 0);
}

TEST_F(FrameDriver, AJoystickPollThatLeavesTheScreenEndsTheCall) {
    force_joystick_poll = poll_that_quits;
    leave_after_polls = 2;
    screen_state = SCREEN_PAUSED;
    prev_screen_time = 0;
    screen_time = 1000;
    EXPECT_FALSE(run_game_steps());
    // The second poll falls at step 72; running all 1000 steps would have polled 27 times.
    EXPECT_EQ(polls, 2);
    screen_state = SCREEN_PLAYING;
}
