// SPDX-License-Identifier: GPL-3.0-or-later
// New game, level progress (lines, speed, pictures, tracks, power), completion and the fade.
#include "game_fixture.h"

// Parks the bar at row 20 with a fall delay of 1 << 30, far beyond the longest run of steps here,
// so the piece stays put and the tests work through filled rows or direct calls to level_progress.
// A test that needs a lock places the piece again itself.
class Levels : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_piece(0, 20, 3);
        fall_delay = 1 << 30;
    }
};

// The fields assigned first hold values unlike a new game's, so one that new_game missed would
// fail its check. Two are meant to survive: the chosen level_count and the old cell_fade_value.
TEST_F(Levels, NewGameResetsEveryField) {
    board[3][3] = 5;
    cell_fade[23][9] = 17;
    cell_fade_value[2][2] = 9;
    score = 1234;
    level = 17;
    level_count = 60;
    power_bar = 13;
    play_mode = MODE_DRILLER;
    board_flip = -1000;
    effect_timer = 40;
    end_fade.store(17);
    popup_value[7] = 300;
    particles[9].life = 1100;
    // Four bytes, so the terminator is copied along with the three letters.
    std::memcpy(entry_name, "ABC", 4);
    name_cursor = 3;
    render_stage = 4;
    pause_selection = 1;
    rescue_available = 0;
    last_drop_time = 5;
    random_state = 1;
    new_game();
    EXPECT_EQ(board[3][3], 0);
    EXPECT_EQ(cell_fade[23][9], 0);
    EXPECT_EQ(cell_fade_value[2][2], 9);   // not cleared
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(level_count, 60u);           // the menu's
    EXPECT_EQ(lines_to_go, 2);
    EXPECT_EQ(fall_speed, 10);
    EXPECT_EQ(pieces_locked, 1u);
    EXPECT_EQ(power_bar, 0);
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(board_flip, 0);
    EXPECT_EQ(effect_timer, 0);
    EXPECT_EQ(end_fade.load(), 0);
    EXPECT_EQ(popup_value[7], 0u);
    EXPECT_EQ(particles[9].life, 0u);
    EXPECT_STREQ(entry_name, "   ");
    EXPECT_EQ(name_cursor, 0u);
    EXPECT_EQ(render_stage, 0);
    EXPECT_EQ(pause_selection, 0);
    EXPECT_EQ(rescue_available, 1);
    EXPECT_EQ(last_drop_time, 2147483647u);
    EXPECT_EQ(last_special_time, 2147483647u);
    EXPECT_EQ(piece_row, 20);
    EXPECT_EQ(piece_column, 3);
    EXPECT_EQ(level_images_asked, std::vector<int32_t>{1});
    EXPECT_EQ(heard_values(CUE_TRACK), std::vector<int32_t>{1});
}

TEST_F(Levels, LinesSpeedAndFreezePerLevel) {
    // Long enough to reach level 40 without completing the game, which would make level_progress
    // return true.
    level_count = 80;
    struct Expect { uint32_t level; int32_t lines; int32_t speed; };
    // Keep the marks in rising order and below level_count: the loop compares the level with one
    // mark at a time and runs until the last is met. The speed does not only rise: it falls back
    // from 26 to 18 at level 10 and to 48 at level 40.
    const Expect marks[] = {{2, 3, 12}, {5, 5, 18}, {9, 6, 26}, {10, 7, 18}, {20, 10, 28}, {39, 13, 56},
                            {40, 14, 48}};
    size_t next = 0;
    while (next < sizeof marks / sizeof marks[0]) {
        EXPECT_FALSE(level_progress(lines_to_go));
        EXPECT_EQ(level_freeze, 1500);
        if (level == marks[next].level) {
            SCOPED_TRACE(level);
            EXPECT_EQ(lines_to_go, marks[next].lines);
            EXPECT_EQ(fall_speed, marks[next].speed);
            ++next;
        }
    }
    // Levels 2 to 40 ask for one picture each, 39 in all.
    EXPECT_EQ(level_images_asked.size(), 39u);
    EXPECT_EQ(level_images_asked.back(), 40);
}

// Level 1 needs two lines and gets four. The two left over are dropped, so level 2 starts with its
// full three to go.
TEST_F(Levels, ExtraLinesAreNotCarriedOver) {
    fill_row(0);
    fill_row(1);
    fill_row(2);
    fill_row(3);
    step();
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(lines_to_go, 3);
    EXPECT_TRUE(heard_cue(CUE_SAMPLE, SAMPLE_LEVELUP));
    // Still the full 1500: the freeze begins to count down with the next step.
    EXPECT_EQ(level_freeze, 1500);
}

TEST_F(Levels, TrackRequestsPerGameLength) {
    for (uint32_t length : {40u, 60u, 80u}) {
        SCOPED_TRACE(length);
        SetUp();
        level_count = length;
        std::vector<int32_t> tracks;
        std::vector<uint32_t> at;
        // Stops at level length - 1, the last one played, because one more call would complete the
        // game.
        while (level + 1 < length) {
            // Emptied before each call, so that a track request is matched with the level just
            // reached.
            heard.clear();
            level_progress(lines_to_go);
            for (int32_t t : heard_values(CUE_TRACK)) {
                tracks.push_back(t);
                at.push_back(level);
            }
        }
        std::vector<int32_t> expect;
        for (int32_t t = 2; t <= 20; ++t) expect.push_back(t);
        EXPECT_EQ(tracks, expect);   // tracks 2..20 in order, then the game ends
        // Each track lasts length / 20 levels. With 40 levels that is 2, so track 2 starts at
        // level 3 and track 20 at 19 * 2 + 1 = 39.
        const uint32_t per = length / 20;
        EXPECT_EQ(at.front(), per + 1);
        EXPECT_EQ(at.back(), 19 * per + 1);
    }
}

TEST_F(Levels, LevelChangeFillsANearlyFullBar) {
    struct Case { int32_t before; int32_t after; bool sound; };
    // A level change adds 3, capped at 20. The sound and the hint come only when the bar becomes
    // full: 19 gives both, while 20 was full already and gives neither.
    const Case cases[] = {{16, 19, false}, {17, 20, true}, {19, 20, true}, {20, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SetUp();
        power_bar = c.before;
        level_progress(2);
        EXPECT_EQ(power_bar, c.after);
        EXPECT_EQ(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR), c.sound);
        EXPECT_EQ(bar_full_hint, c.sound ? 5000 : 0);
    }
}

// Completing the game puts a marker in level instead of the next number. It unlocks the next
// longer game but never lowers what is already unlocked, as the second case shows with 80.
TEST_F(Levels, CompletionBonusMarkerAndUnlock) {
    struct Case { uint32_t length; uint32_t unlocked_before; uint32_t bonus; uint32_t marker; uint32_t unlocked_after; };
    const Case cases[] = {
        {40, 40, 10000000, 65533, 60},
        {40, 80, 10000000, 65533, 80},
        {60, 60, 25000000, 65534, 80},
        {80, 80, 50000000, 65535, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        level_count = c.length;
        levels_unlocked = c.unlocked_before;
        level = c.length - 1;   // the last level played
        lines_to_go = 1;
        fill_row(0);
        step();
        EXPECT_EQ(level, c.marker);
        EXPECT_EQ(levels_unlocked, c.unlocked_after);
        EXPECT_EQ(end_fade.load(), 10000);
        EXPECT_EQ(latest_popup(), c.bonus);
        EXPECT_EQ(level_freeze, 0);
        // Fades normally lose 1 in the step that starts them; the untouched 1000 shows that the
        // step returned before that countdown.
        EXPECT_EQ(cell_fade[0][0], 1000);   // the step ended at the completion
    }
}

TEST_F(Levels, FadeEndsInTheScoreTableWithTheClockKept) {
    end_fade.store(10000);
    screen_time_base = 777;
    popup_timer[3] = 5;
    popup_value[3] = 400;
    step();
    EXPECT_EQ(heard_values(CUE_MUSIC_VOLUME), std::vector<int32_t>{200});
    // With the step before, this makes 9999 of the 10000, leaving the fade at 1 and the screen
    // unchanged.
    step(9998);
    EXPECT_EQ(screen_state, SCREEN_PLAYING);
    EXPECT_EQ(piece_row, 20);                 // nothing else moves
    EXPECT_EQ(score, 400u);                   // but pop-ups are booked
    heard.clear();
    step();
    EXPECT_EQ(heard_values(CUE_MUSIC_VOLUME), std::vector<int32_t>{0});
    EXPECT_EQ(end_fade.load(), 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    EXPECT_EQ(screen_time_base, 777u);
    EXPECT_EQ(heard_values(CUE_STATIC), std::vector<int32_t>{0});
}

TEST_F(Levels, LineClearedAtGameOverScoresWithoutALevelChange) {
    lines_to_go = 1;
    // The gap is at column 4, where the bar stands when placed at column 3, since its blocks are
    // in its own column 1.
    fill_row(0, 1, 4);
    place_piece(0, 0, 3);     // the bar fills the gap and locks now
    lock_counter = 1000;
    next_type = 0;
    // The bar appears at rows 20 to 23 in column 4, so this block ends the game.
    board[22][4] = 1;         // the next bar cannot appear
    step();
    EXPECT_EQ(end_fade.load(), 10000);
    EXPECT_EQ(lines_total, 1u);
    EXPECT_EQ(level, 1u);
    // The cleared line would have finished the level, but the game over comes first: the line is
    // counted and scored, while the level's own count stays at 1.
    EXPECT_EQ(lines_to_go, 1);
    // A single line at level 1 gives 1000; the other 50 come from the rest of the step.
    EXPECT_EQ(all_points(), 50u + 1000u);
}

// A new track brings a new sample set, which silences the hum of a full bar still waiting to
// be fired; the new set's hum takes over. Without a track change, or with the bar not full,
// nothing more is played.
TEST_F(Levels, AFullBarKeepsHummingThroughATrackChange) {
    struct Case { uint32_t from_level; int32_t bar; bool hum; };
    // Going from level 2 to 3 changes the track, going from 1 to 2 does not. In the last case the
    // bar only reaches 13.
    const Case cases[] = {{2, 20, true}, {1, 20, false}, {2, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_level << " " << c.bar);
        SetUp();
        level = c.from_level;
        power_bar = c.bar;
        level_progress(lines_to_go);
        ASSERT_EQ(level, c.from_level + 1);
        EXPECT_EQ(heard_cue(CUE_SAMPLE, SAMPLE_POWERBAR), c.hum);
        EXPECT_EQ(heard_cue(CUE_LOOP_MODE, 4), c.hum);
        EXPECT_EQ(bar_full_hint, 0);   // the bar was full already: no new hint
        if (c.hum) {
            // Both start past the end, so a missing track request fails the comparison. The order
            // matters because a hum started before the track change would be silenced by it.
            size_t track_at = heard.size(), hum_at = heard.size();
            for (size_t i = 0; i < heard.size(); ++i) {
                if (heard[i].kind == CUE_TRACK) track_at = i;
                if (heard[i].kind == CUE_SAMPLE && heard[i].value == SAMPLE_POWERBAR) hum_at = i;
            }
            EXPECT_LT(track_at, hum_at);
        }
    }
}
