// SPDX-License-Identifier: GPL-3.0-or-later
// A million steps (over sixteen simulated minutes) of play: every play mode is reached and
// the state stays sound. Under the sanitizers this is also the bounds check of every rule.
#include <cstdlib>
#include <random>

#include "../common/landing_plan.h"
#include "game_fixture.h"

using LongRun = GameTest;

static void check_invariants(uint32_t previous_score) {
    for (int32_t r = 0; r < BOARD_ROWS; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            ASSERT_GE(board[r][c], 0);
            ASSERT_LE(board[r][c], CELL_MAX);
            ASSERT_GE(cell_fade[r][c], 0);
            ASSERT_LE(cell_fade[r][c], 1000);
        }
    }
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t j = 0; j < 4; ++j) {
            if (piece_grid[k][j] == 0) continue;
            ASSERT_GE(piece_row + k, 0);
            ASSERT_LT(piece_row + k, BOARD_ROWS);
            ASSERT_GE(piece_column + j, 0);
            ASSERT_LT(piece_column + j, BOARD_COLUMNS);
        }
    }
    ASSERT_GE(power_bar, 0);
    ASSERT_LE(power_bar, POWER_FULL);
    ASSERT_GE(score, previous_score);
    ASSERT_GE(lock_counter, 0);
    ASSERT_LE(lock_counter, LOCK_ITERATIONS);
    ASSERT_GE(rotation_state, 0);
    ASSERT_LT(rotation_state, 4);
    ASSERT_GE(piece_type, 0);
    ASSERT_LT(piece_type, SHAPE_COUNT);
    ASSERT_LT(popup_index, static_cast<uint32_t>(POPUP_SLOTS));
    ASSERT_LT(particle_index, static_cast<uint32_t>(PARTICLE_SLOTS));
    ASSERT_GE(play_mode, MODE_FALLING);
    ASSERT_LE(play_mode, MODE_DRILLER);
    ASSERT_GE(driller_facing, 0);
    ASSERT_LE(driller_facing, FACING_DOWN + DRILLING);
    ASSERT_LE(std::abs(board_flip), 1000);
    if (play_mode == MODE_BALL) {
        ASSERT_GE(ball_x, 0.0f);
        ASSERT_LT(ball_x, 1.0f);
        ASSERT_GE(ball_y, 0.0f);
    }
    if (play_mode == MODE_DRILLER) {
        ASSERT_GT(driller_x, 0.0f);
        ASSERT_LT(driller_x, 1.0f);
        ASSERT_GT(driller_y, 0.0f);
        ASSERT_LE(driller_y, 1.0f);
    }
}

// A million steps by default; K3_SOAK_STEPS asks for a longer soak (3600000 is one simulated
// hour), run by hand under the sanitizers.
static int32_t soak_steps() {
    const char* text = std::getenv("K3_SOAK_STEPS");
    const long wanted = text ? std::strtol(text, nullptr, 10) : 0;
    return wanted > 0 && wanted < 2000000000L ? static_cast<int32_t>(wanted) : 1000000;
}

// A plain player: at each new piece it picks the landing that completes most lines and leaves
// the stack low, even and with few holes, then steers there; random presses on top.
TEST_F(LongRun, AMillionStepsOfPlayKeepTheInvariants) {
    std::mt19937 input(20261214);
    std::uniform_int_distribution<int32_t> roll(0, 99999);
    bool mode_seen[3] = {false, false, false};
    int32_t games = 1;
    int32_t completed_levels = 0;
    uint32_t lines_all_games = 0;
    uint32_t previous_score = 0;
    landing::Plan plan{0, SPAWN_COLUMN};
    int32_t turns_made = 0;
    bool replan = false;
    screen_time = 0;
    const int32_t steps = soak_steps();
    for (int32_t s = 0; s < steps; ++s) {
        ++screen_time;
        screen_time_f = static_cast<float>(screen_time);   // lets the scan line make special blocks
        if (spawn_timer == SPAWN_STEPS || s == 0 || (replan && turn_offset == 0)) {
            replan = false;
            plan = landing::best(SPAWN_ROW);
            turns_made = 0;
        }
        if (play_mode == MODE_FALLING && roll(input) < 70000) {
            if (turns_made < plan.turns && turn_offset == 0) {
                action_flags[ACTION_ROTATE_L] = 1;
                ++turns_made;   // a refused turn still counts: the plan just goes stale
            } else if (turns_made >= plan.turns && piece_column < plan.column) {
                action_flags[ACTION_RIGHT] = 1;
            } else if (turns_made >= plan.turns && piece_column > plan.column) {
                action_flags[ACTION_LEFT] = 1;
            } else if (turns_made >= plan.turns && roll(input) < 20000) {
                action_flags[ACTION_DROP] = 1;
            }
        }
        const int32_t r = roll(input);
        if (r < 300) action_flags[ACTION_LEFT] = 1;
        else if (r < 600) action_flags[ACTION_RIGHT] = 1;
        else if (r < 900) action_flags[ACTION_DROP] = 1;
        else if (r < 1000) action_flags[ACTION_ROTATE_L] = replan = true;
        else if (r < 1100) action_flags[ACTION_ROTATE_R] = replan = true;
        else if (r < 1200) action_flags[ACTION_SPECIAL] = 1;
        else if (r < 1210) hard_drop_request = 1;
        else if (r < 1212 && end_fade.load() == 0) {
            game_keyboard(27, 0, 0);    // pause, then resume with any key
            ASSERT_EQ(screen_state, SCREEN_PAUSED);
            game_keyboard('x', 0, 0);
        }
        const uint32_t level_before = level;
        game_tick();
        std::memset(action_flags, 0, sizeof action_flags);
        mode_seen[play_mode] = true;
        if (level > level_before && level < LEVEL_MARKER_40) ++completed_levels;
        check_invariants(previous_score);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "at step " << s << " of game " << games;
            return;
        }
        previous_score = score;
        if (screen_state != SCREEN_PLAYING) {   // the fade ended: the next game
            screen_state = SCREEN_PLAYING;
            lines_all_games += lines_total;
            new_game();
            if (games % 2 == 1) power_bar = 18;   // reach ball play more often than chance would
            previous_score = 0;
            ++games;
        }
    }
    EXPECT_TRUE(mode_seen[MODE_FALLING]);
    EXPECT_TRUE(mode_seen[MODE_BALL]);
    EXPECT_TRUE(mode_seen[MODE_DRILLER]);
    EXPECT_GT(games, 1);
    lines_all_games += lines_total;
    EXPECT_GT(lines_all_games, 0u);
    RecordProperty("games", games);
    RecordProperty("lines", static_cast<int>(lines_all_games));
    RecordProperty("level_changes", completed_levels);
}
