// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/test_replay_game.cpp: a whole 40-level game, played to its score table through the
// frame driver's own call (clock, Drop + Special check, steps, pad polls) by a scripted player
// who plans each piece, hard-drops, fires the special into ball play and steers the paddle with
// a pad, drills when the driller comes to the rescue, and pauses now and then. Between the
// calls the "renderers" move the shared generator as pictures of a 60-a-second display would.
// The recording is then verified headless by the command's own code and watched at another
// picture rate, with other draws, at changing speeds and with the watcher's pauses: every way
// ends in the game that was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/platform.h"
#include "base/random.h"
#include "base/replay_file.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "shell/replay_core.h"
#include "replay_test_setup.h"
#include "../common/scripted_player.h"

using namespace scripted;

namespace {

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

// The pad as the frame driver's polls read it: the player sets it between calls.
Pad pad;
void scripted_pad() { game_joystick(pad.buttons, pad.x, pad.y, 0); }

std::string recorded;
void keep_recording(const std::string& file) { recorded = file; }

// What a game ended as; taken before end_replay gives the watcher's values back.
struct EndState {
    uint32_t score = 0, lines = 0, level = 0;
    uint64_t hash = 0;
};
EndState end_state() { return {score, lines_total, level, game_state_hash()}; }

void reset_program_state() {
    reset_replay_test_state(fake_clock, scripted_pad);
    pad = Pad{};
}

struct Played {
    EndState end;
    // The player finishes some games, not every one: this seed's game reaches the last level on
    // this build's rules. Should a change of the rules end it sooner, another seed will do.
    Player player{7};
    uint32_t calls = 0;
};

Played play_whole_game() {
    reset_program_state();
    recorded.clear();
    recorded_game_sink = keep_recording;
    start_recording_games();
    random_state = 31337;
    screen_state = SCREEN_PLAYING;
    new_game();
    fake_now = 5000;
    restart_screen_clock();
    Pictures pictures{60.0, Dice{7}};
    Played p;
    while ((screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED) && p.calls < 20000000) {
        fake_now = 5000 + pictures.next_ms();
        p.player.act(fake_now, pad);
        update_screen_clock();
        run_game_call();
        pictures.draw();
        ++p.calls;
    }
    p.end = end_state();
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    recorded_game_sink = nullptr;
    replay_mode = REPLAY_OFF;
    return p;
}

}  // namespace

TEST(ReplayGame, AFinished40LevelGameVerifiesAndWatchesToTheSameEnd) {
    const auto started = std::chrono::steady_clock::now();
    const Played played = play_whole_game();
    const Player& who = played.player;
    std::printf("played: level %u, score %u, lines %u, %u display calls; %u hard drops, %u pauses, "
                "%u pad presses, %u calls in ball play, %u in driller play\n",
                played.end.level, played.end.score, played.end.lines, played.calls, who.hard_drops, who.pauses,
                who.pad_presses, who.ball_steps_seen, who.driller_calls);
    ASSERT_EQ(played.end.level, LEVEL_MARKER_40) << "the scripted player did not finish the game";
    EXPECT_GT(who.hard_drops, 0u);
    EXPECT_GT(who.pauses, 0u);
    EXPECT_GT(who.pad_presses, 0u);
    EXPECT_GT(who.ball_steps_seen, 0u);
    EXPECT_GT(who.driller_calls, 0u);
    ASSERT_FALSE(recorded.empty()) << "the game was not recorded";

    // Verified as `kolvane3000 --verify-replay FILE` does, from a file.
    char path[] = "/tmp/k3gameXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(recorded.data(), static_cast<std::streamsize>(recorded.size()));
    }
    reset_program_state();
    const auto verify_start = std::chrono::steady_clock::now();
    EXPECT_EQ(verify_replay_command(path), 0);
    const double verify_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - verify_start).count();
    std::remove(path);

    ReplayData data;
    std::string error;
    ASSERT_TRUE(parse_replay(recorded, &data, &error)) << error;
    EXPECT_EQ(data.header.hash_count, 39u);   // one per level change
    // The pad's polls that changed something are in the recording (and so are its pauses'
    // resumes).
    uint32_t pad_polls = 0;
    size_t pos = 0;
    static ReplayCall call;
    while (pos < data.header.stream_bytes) {
        ASSERT_TRUE(decode_replay_call(data.stream, data.header.stream_bytes, &pos, &call));
        pad_polls += call.poll_count;
    }
    EXPECT_GT(pad_polls, 100u);
    std::printf("replay of the finished game: %zu bytes, %u steps (%.1f min), %u records, %u pad polls, "
                "%u hashes; verified in %.2f s\n",
                recorded.size(), data.header.total_steps, data.header.total_steps / 60000.0,
                data.header.record_count, pad_polls, data.header.hash_count + 1, verify_s);

    // Headless, no draws between: the same end.
    reset_program_state();
    ASSERT_TRUE(begin_replay(data, &error)) << error;
    while (run_replay_call() == REPLAY_GOING) {
    }
    EXPECT_EQ(replay_progress(), REPLAY_FINISHED) << replay_failure();
    const EndState headless = end_state();
    end_replay();
    EXPECT_EQ(headless.score, played.end.score);
    EXPECT_EQ(headless.lines, played.end.lines);
    EXPECT_EQ(headless.level, played.end.level);
    EXPECT_EQ(headless.hash, played.end.hash);

    // Watched as the replay screen does at 144 pictures a second: the game follows the
    // watcher's clock, which runs at 1x, then 8x, 2x and 4x, and stands while the watcher pauses.
    reset_program_state();
    ASSERT_TRUE(begin_replay(data, &error)) << error;
    Pictures pictures{144.0, Dice{99}};
    Dice watcher{5};
    uint32_t watch_clock = 0, last = 0, speed = 1;
    bool held = false;
    while (replay_progress() == REPLAY_GOING) {
        const uint32_t now = pictures.next_ms();
        if (!held) watch_clock += (now - last) * speed;
        last = now;
        run_replay_until(watch_clock);
        pictures.draw();
        const uint32_t roll = watcher.next(20000);
        if (roll == 0) held = !held;
        if (roll == 1) speed = 1u << watcher.next(4);
    }
    EXPECT_EQ(replay_progress(), REPLAY_FINISHED) << replay_failure();
    const EndState watched = end_state();
    end_replay();
    EXPECT_EQ(watched.score, played.end.score);
    EXPECT_EQ(watched.lines, played.end.lines);
    EXPECT_EQ(watched.level, played.end.level);
    EXPECT_EQ(watched.hash, played.end.hash);
    std::printf("this test: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// The Special's test against the latest Drop press is the one rule that reads the clock against
// a key's time. A pad holding Special from just after a Drop, across the half second in which it
// may not fire, makes that test change inside runs of quiet display calls that the recorder
// merges; the special then fires at a pad poll in the middle of a merged record. Played back
// whole or cut by a watcher's clock, with other draws, the game must come out the same. (With
// that test left out of `clock_view`, records run across the half second's end and the special
// fires early in the played-back game: this test then fails.)
TEST(ReplayGame, APadSpecialNearADropFiresAtTheSameStepWhenPlayedBack) {
    reset_program_state();
    recorded.clear();
    recorded_game_sink = keep_recording;
    start_recording_games();
    random_state = 4711;
    screen_state = SCREEN_PLAYING;
    new_game();
    fake_now = 5000;
    restart_screen_clock();
    // A fast machine: 500 pictures a second, so that quiet calls of a millisecond or less merge
    // into records of up to 128 ms, across the half second's end.
    Pictures pictures{500.0, Dice{3}};
    Player player(11, 0, true);
    uint32_t fired_by_pad = 0, held_too_soon = 0;
    while (screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED) {
        fake_now = 5000 + pictures.next_ms();
        // Four firings by the pad, or twenty minutes, unless the game ends before: the pause
        // menu's " Quit".
        if (fired_by_pad >= 4 || screen_time >= 20u * 60u * 1000u) {
            if (screen_state == SCREEN_PLAYING) game_keyboard(27, 0, 0);
            game_special(103, 0, 0);
            game_keyboard(13, 0, 0);
            break;
        }
        player.act(fake_now, pad);
        const int32_t bar = power_bar;
        update_screen_clock();
        run_game_call();
        if (player.holds_pad_special() && bar >= POWER_FULL) {
            if (power_bar == 0) ++fired_by_pad;
            else if (fake_now - player.last_drop <= 500) ++held_too_soon;
        }
        pictures.draw();
    }
    const EndState played = end_state();
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    recorded_game_sink = nullptr;
    replay_mode = REPLAY_OFF;
    std::printf("played: level %u, score %u; the pad's Special fired the special %u times, was held "
                "within half a second of a Drop with a full bar in %u calls; %zu bytes\n",
                played.level, played.score, fired_by_pad, held_too_soon, recorded.size());
    ASSERT_FALSE(recorded.empty());
    EXPECT_GE(fired_by_pad, 2u);
    EXPECT_GT(held_too_soon, 100u);

    ReplayData data;
    std::string error;
    ASSERT_TRUE(parse_replay(recorded, &data, &error)) << error;
    reset_program_state();
    ASSERT_TRUE(begin_replay(data, &error)) << error;
    while (run_replay_call() == REPLAY_GOING) {
    }
    EXPECT_EQ(replay_progress(), REPLAY_FINISHED) << replay_failure();
    EXPECT_EQ(game_state_hash(), played.hash);
    end_replay();

    // Watched at 60 pictures a second at 1x: records are cut wherever the clock allows.
    reset_program_state();
    ASSERT_TRUE(begin_replay(data, &error)) << error;
    Pictures watcher{60.0, Dice{8}};
    while (replay_progress() == REPLAY_GOING) {
        run_replay_until(watcher.next_ms());
        watcher.draw();
    }
    EXPECT_EQ(replay_progress(), REPLAY_FINISHED) << replay_failure();
    EXPECT_EQ(game_state_hash(), played.hash);
    end_replay();
}
