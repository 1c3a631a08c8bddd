// SPDX-License-Identifier: GPL-3.0-or-later
// Line clears: scores, sounds and power per line count, the all clear, the special blocks'
// effects and the scan line's window.
#include <cmath>

#include "game_fixture.h"

class LineClears : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_piece(0, 20, 3);   // out of the way
        fall_delay = 1 << 30;
        lines_to_go = 100;       // no level change in these tests
        board[10][0] = 6;        // a block that keeps the board from being emptied
    }
};

TEST_F(LineClears, ScoreSoundAndPowerPerLineCount) {
    struct Case {
        int32_t lines; uint32_t level; std::vector<int32_t> hz; uint32_t line_points; uint32_t quadro_points;
        int32_t power;
    };
    const Case cases[] = {
        {1, 1, {22050}, 1000, 0, 0},
        {2, 1, {22050, 31183}, 4000, 0, 2},
        {3, 2, {22050, 31183, 38191}, 18000, 0, 5},
        {4, 3, {22050, 31183, 38191}, 48000, 96000, 10},   // the fourth line plays no line sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        SetUp();
        level = c.level;
        for (int32_t r = 0; r < c.lines; ++r) fill_row(r);
        heard.clear();
        step();
        EXPECT_EQ(lines_total, static_cast<uint32_t>(c.lines));
        EXPECT_EQ(heard_values(CUE_FREQUENCY), c.hz);
        EXPECT_EQ(all_points(), static_cast<uint64_t>(c.line_points) + c.quadro_points);
        EXPECT_EQ(power_bar, c.power);
        EXPECT_EQ(quadro_timer, c.lines == 4 ? 3000 : 0);
        EXPECT_EQ(heard_cue(CUE_VARIANT, FAMILY_QUADRO), c.lines == 4);
        EXPECT_EQ(board[10 - c.lines][0], 6);   // the rows above moved down
        for (int32_t r = 0; r < c.lines; ++r) EXPECT_EQ(cell_fade[r][5], 999);
    }
}

TEST_F(LineClears, LinesFillTheBarOnceWithItsSound) {
    power_bar = 17;
    fill_row(0);
    fill_row(1);
    fill_row(2);
    step();
    EXPECT_EQ(power_bar, 20);
    EXPECT_EQ(bar_full_hint, 5000);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR));
    heard.clear();
    fill_row(0);
    fill_row(1);
    step();
    EXPECT_EQ(power_bar, 20);
    EXPECT_FALSE(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR));
}

TEST_F(LineClears, AllClearOnlyInAStepThatClearedALine) {
    board[10][0] = 0;
    rescue_available = 0;
    step();   // an empty board without a clear is no all clear
    EXPECT_EQ(all_clear_timer, 0);
    EXPECT_EQ(rescue_available, 0);
    fill_row(3);
    level = 2;
    step();
    EXPECT_EQ(all_clear_timer, 7999);   // started, then counted down in the same step
    EXPECT_EQ(rescue_available, 1);
    EXPECT_EQ(all_points(), 2u * 1000u + 2u * 100000u);
}

TEST_F(LineClears, BurstRemovesACrossThatDoesNotFall) {
    fill_row(0);
    board[0][0] = CELL_BURST;
    board[1][0] = 2;
    board[1][1] = 2;
    board[2][0] = 3;
    board[2][1] = 3;   // a corner of the cross: stays
    board[3][0] = 5;
    step();
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_SEV19));
    EXPECT_EQ(burst_timer, 1999);
    EXPECT_EQ(burst_row, 0);
    EXPECT_EQ(burst_column, 0);
    // Row 0 now holds what row 1 had after the burst (nothing), row 1 what row 2 had.
    EXPECT_EQ(board[0][0], 0);
    EXPECT_EQ(board[0][1], 0);
    EXPECT_EQ(board[1][0], 0);
    EXPECT_EQ(board[1][1], 3);
    EXPECT_EQ(board[2][0], 5);   // above a hole that is not filled
    EXPECT_EQ(cell_fade_value[0][0], 0);   // the burst block removed itself first
    EXPECT_EQ(cell_fade_value[0][5], 1);
    EXPECT_EQ(cell_fade_value[2][0], 3);   // removed at its place above the line
    EXPECT_EQ(cell_fade[2][0], 999);
}

TEST_F(LineClears, ColumnBlastLeavesHolesBelow) {
    for (int32_t r = 0; r < 5; ++r) fill_row(r, 2, r == 4 ? 9 : 0);   // rows 0..4, each with a gap
    fill_row(5);
    board[5][3] = CELL_COLUMN_BLAST;
    step();
    EXPECT_EQ(column_blast_timer, 1999);
    EXPECT_EQ(column_blast_row, 5);
    EXPECT_EQ(column_blast_column, 3);
    for (int32_t r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(board[r][3], 0);
        EXPECT_EQ(board[r][4], 2);
    }
    EXPECT_EQ(lines_total, 1u);
}

TEST_F(LineClears, ShotsAimAtEveryColumnAndHitOnOddDraws) {
    board[10][0] = 0;
    fill_row(0);
    board[0][0] = CELL_SHOTS;
    for (int32_t c = 1; c < BOARD_COLUMNS; ++c) {
        if (c != 5) board[3][c] = 7;
    }
    uint32_t foreseen = 12345;
    random_state = foreseen;
    step();
    EXPECT_EQ(shot_row[0], -1);
    EXPECT_EQ(shot_row[5], -1);
    for (int32_t c = 1; c < BOARD_COLUMNS; ++c) {
        if (c == 5) continue;
        SCOPED_TRACE(c);
        EXPECT_EQ(shot_row[c], 3);
        const bool hit = (foresee_random(foreseen) & 1) != 0;
        EXPECT_EQ(board[2][c], hit ? 0 : 7);   // moved down one row with the clear
        EXPECT_EQ(shot_timer[c], hit ? 1999 : 0);
    }
}

TEST_F(LineClears, ScreenEffectBlockSwitchesTheLowPass) {
    fill_row(0);
    board[0][6] = CELL_SCREEN_EFFECT;
    step();
    EXPECT_EQ(effect_timer, 14999);
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{1});
    heard.clear();
    effect_timer = 1;
    step();
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{0});
}

TEST_F(LineClears, SpecialBlockInAnOpenLineDoesNothing) {
    fill_row(0, 1, 9);
    board[0][2] = CELL_BURST;
    board[0][3] = CELL_COLUMN_BLAST;
    step(2000);
    EXPECT_EQ(board[0][2], CELL_BURST);
    EXPECT_EQ(board[0][3], CELL_COLUMN_BLAST);
    EXPECT_EQ(burst_timer, 0);
    EXPECT_EQ(lines_total, 0u);
}

TEST_F(LineClears, ScanLineOnlyInsideItsWindow) {
    for (int32_t r = 0; r < CROWD_ROWS; ++r) fill_row(r, 1);
    // Before 1250 ms and after the line has passed row 20 (3875 ms) nothing is drawn.
    for (float t : {0.0f, 1249.0f, 3876.0f, 30000.0f, 49999.0f, 50000.0f + 1000.0f}) {
        SCOPED_TRACE(t);
        screen_time_f = t;
        const uint32_t state = random_state;
        scan_line_step();
        EXPECT_EQ(random_state, state);
    }
    // In the window one row is swept: 1250 + 125 * 5 + 60 ms stands on row 5.
    screen_time_f = 1250.0f + 125.0f * 5.0f + 60.0f;
    for (int32_t i = 0; i < 2000; ++i) scan_line_step();
    int32_t changed = 0;
    for (int32_t r = 0; r < CROWD_ROWS; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if (board[r][c] != 1) {
                EXPECT_EQ(r, 5);
                EXPECT_GE(board[r][c], 1);
                EXPECT_LE(board[r][c], CELL_MAX);
                ++changed;
            }
        }
    }
    EXPECT_GT(changed, 0);
}

TEST_F(LineClears, ScanLineTurnsACellByItsDraws) {
    std::memset(board, 0, sizeof board);
    board[20][7] = 3;   // the hidden row 20 is swept too
    screen_time_f = 1250.0f + 125.0f * 20.0f + 60.0f;
    // Find a generator state whose next draw hits (low nine bits set) and foresee the value.
    for (uint32_t seed = 1; seed < 200000; ++seed) {
        uint32_t s = seed;
        if ((foresee_random(s) & 511) != 511) continue;
        int32_t expect = ((foresee_random(s) / 64) % 15) / 2 + 1;
        if (expect == CELL_BURST) {
            const int32_t kind = foresee_random(s) % 5;
            expect = CELL_BURST + (kind < 3 ? foresee_random(s) % 5 : 3);
        }
        random_state = seed;
        board[20][7] = 3;
        scan_line_step();
        EXPECT_EQ(board[20][7], expect);
        EXPECT_EQ(random_state, s);
        if (expect >= CELL_BURST) return;   // seen a special block made: enough
    }
    FAIL() << "no state made a special block";
}
