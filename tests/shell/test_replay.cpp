// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: games played through the frame driver's own call (clock, chord, steps, pad polls)
// by a scripted player, with renderer-like draws between the calls, recorded, then played back
// with other draws in between; bad files; the kept files beside the scores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/platform.h"
#include "base/random.h"
#include "base/replay_file.h"
#include "base/replay_store.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "shell/replay_core.h"
#include "replay_test_setup.h"

namespace {

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

// The script's own generator: the game's shared one must see only the game's and the
// "renderers'" draws.
struct Script {
    uint64_t s;
    uint32_t next(uint32_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s % n);
    }
};

Script pad_script{1};
unsigned int pad_buttons = 0;
int pad_x = 0;
void scripted_pad() { game_joystick(pad_buttons, pad_x, 0, 0); }

std::string captured;
int captured_count = 0;
void capture(const std::string& file) {
    captured = file;
    ++captured_count;
}

struct SessionLog {
    uint32_t final_random = 0;
    uint64_t final_hash = 0;
    uint32_t score = 0;
    bool saw_driller = false, saw_ball = false, saw_pause = false, saw_pad = false, saw_chord = false;
    uint32_t calls = 0;
};

void reset_program_state() { reset_replay_test_state(fake_clock, scripted_pad); }

// A player who drops most pieces, moves and turns at random, pauses now and then, uses a pad
// and the Drop + Special chord, until the game is over. Between display calls the "renderers"
// draw a varying number of times, as pictures of different sizes would.
SessionLog play_session(uint64_t seed, bool record) {
    reset_program_state();
    recorded_game_sink = capture;
    if (record) start_recording_games();
    Script script{seed};
    pad_script = Script{seed * 7 + 1};
    pad_buttons = 0;
    pad_x = 0;
    random_state = 12345u + static_cast<uint32_t>(seed);
    screen_state = SCREEN_PLAYING;
    new_game();
    fake_now = 1000;
    restart_screen_clock();
    SessionLog log;
    uint32_t paused_until = 0;
    while ((screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED) && log.calls < 400000) {
        ++log.calls;
        static const uint32_t waits[] = {0, 0, 1, 1, 2, 3, 5, 17, 40};
        fake_now += waits[script.next(9)];
        if (script.next(50) == 0) fake_now += script.next(700);   // a stall
        for (uint32_t k = script.next(3000); k > 0; --k) next_random();
        const uint32_t roll = script.next(1000);
        if (screen_state == SCREEN_PAUSED) {
            if (fake_now > paused_until) game_keyboard(27, 0, 0);
        } else if (roll < 2 && end_fade.load() == 0) {
            game_keyboard(27, 0, 0);
            log.saw_pause = true;
            paused_until = fake_now + script.next(3000);
        } else if (roll < 40) {
            game_special(103, 0, 0);   // Drop
        } else if (roll < 50) {
            game_special(100 + script.next(2) * 2, 0, 0);   // left or right
        } else if (roll < 60) {
            game_keyboard(script.next(2) ? 'a' : 's', 0, 0);   // turn / Special
        } else if (roll < 62) {
            game_special(103, 0, 0);   // Drop and Special together: a hard drop
            game_keyboard('s', 0, 0);
            log.saw_chord = true;
        }
        if (pad_script.next(400) == 0) {
            pad_buttons = pad_script.next(3) == 0 ? 1u : 0u;
            pad_x = static_cast<int>(pad_script.next(3)) * 1000 - 1000;
            if (pad_buttons || pad_x) log.saw_pad = true;
        }
        update_screen_clock();
        run_game_call();
        log.saw_driller |= play_mode == MODE_DRILLER;
        log.saw_ball |= play_mode == MODE_BALL;
    }
    log.final_random = random_state;
    log.final_hash = game_state_hash();
    log.score = score;
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    replay_mode = REPLAY_OFF;
    return log;
}

// Plays a file back; `draws` renderer-like draws between the calls (0: the headless verify).
ReplayProgress play_back(const std::string& file, uint32_t draws, std::string* failure = nullptr) {
    reset_program_state();
    static ReplayData data;
    std::string error;
    EXPECT_TRUE(parse_replay(file, &data, &error)) << error;
    if (!begin_replay(data, &error)) {
        if (failure) *failure = error;
        return REPLAY_FAILED;
    }
    Script script{99};
    while (run_replay_call() == REPLAY_GOING) {
        for (uint32_t k = draws ? script.next(draws) : 0; k > 0; --k) next_random();
    }
    const ReplayProgress result = replay_progress();
    if (failure) *failure = replay_failure();
    end_replay();
    return result;
}

// Watches a file as the replay screen does: a clock moving `tick` ms per display call, the game
// following it (`cut`: in pieces; else whole records only), renderer-like draws between. Sums
// the lag of the game behind the clock over the calls.
struct Watched {
    ReplayProgress result = REPLAY_FAILED;
    uint64_t total_lag = 0;
};

Watched watch(const std::string& file, uint32_t tick, bool cut) {
    reset_program_state();
    static ReplayData data;
    std::string error;
    Watched w;
    EXPECT_TRUE(parse_replay(file, &data, &error)) << error;
    if (!begin_replay(data, &error)) return w;
    Script script{5};
    uint32_t clock = 0;
    while (replay_progress() == REPLAY_GOING) {
        clock += tick;
        if (cut) {
            run_replay_until(clock);
        } else {
            while (replay_progress() == REPLAY_GOING && replay_next_time() <= clock) run_replay_call();
        }
        if (replay_progress() != REPLAY_GOING) break;
        if (replay_next_time() <= clock) ADD_FAILURE() << "a whole record due was left unrun";
        if (clock > screen_time) w.total_lag += clock - screen_time;
        for (uint32_t k = script.next(3000); k > 0; --k) next_random();
    }
    w.result = replay_progress();
    end_replay();
    return w;
}

}  // namespace

TEST(Replay, WatchingFollowsTheClockInSmallStepsAndStaysExact) {
    captured.clear();
    const SessionLog played = play_session(11, true);
    ASSERT_FALSE(captured.empty());
    const uint64_t whole_records_lag = watch(captured, 16, false).total_lag;
    // A normal picture rate, every millisecond, and a clock faster than any record.
    for (uint32_t tick : {16u, 1u, 133u}) {
        SCOPED_TRACE(tick);
        const Watched w = watch(captured, tick, true);
        EXPECT_EQ(w.result, REPLAY_FINISHED) << replay_failure();
        EXPECT_EQ(score, played.score);
        EXPECT_EQ(game_state_hash(), played.final_hash);
        if (tick == 16u) {
            // Merged records are cut at the clock instead of waiting to be run whole.
            std::printf("lag over the replay: whole records %llu ms, cut %llu ms\n",
                        static_cast<unsigned long long>(whole_records_lag),
                        static_cast<unsigned long long>(w.total_lag));
            EXPECT_LT(w.total_lag * 2, whole_records_lag);
        }
    }
}

TEST(Replay, ARecordedGameReplaysToTheSameEndWithOrWithoutPicturesBetween) {
    for (uint64_t seed : {3u, 11u}) {
        SCOPED_TRACE(seed);
        captured.clear();
        const SessionLog played = play_session(seed, true);
        ASSERT_FALSE(captured.empty()) << "the game was not recorded";
        // The stack grows until the rescue: driller play is part of every scripted game.
        EXPECT_TRUE(played.saw_pause && played.saw_pad && played.saw_chord && played.saw_driller);
        for (uint32_t draws : {0u, 500u, 9000u}) {
            SCOPED_TRACE(draws);
            std::string failure;
            EXPECT_EQ(play_back(captured, draws, &failure), REPLAY_FINISHED) << failure;
            EXPECT_EQ(score, played.score);
            EXPECT_EQ(game_state_hash(), played.final_hash);
        }
    }
}

TEST(Replay, RecordingChangesNoDrawAndNoRule) {
    const SessionLog plain = play_session(5, false);
    const SessionLog recorded = play_session(5, true);
    EXPECT_EQ(plain.final_random, recorded.final_random);
    EXPECT_EQ(plain.final_hash, recorded.final_hash);
    EXPECT_EQ(plain.calls, recorded.calls);
}

TEST(Replay, AReplayOfOtherRulesIsRefusedWithTheReason) {
    play_session(3, true);
    ReplayData data;
    std::string error;
    ASSERT_TRUE(parse_replay(captured, &data, &error));
    ReplayHeader other = data.header;
    other.rules_identity ^= 1;
    const std::string file = build_replay_file(other, data.hashes, data.stream);
    std::string failure;
    EXPECT_EQ(play_back(file, 0, &failure), REPLAY_FAILED);
    EXPECT_NE(failure.find("other game rules"), std::string::npos) << failure;
}

TEST(Replay, AChangedInputStopsWithAMismatchInsteadOfAnotherGame) {
    play_session(3, true);
    ReplayData data;
    std::string error;
    ASSERT_TRUE(parse_replay(captured, &data, &error));
    // Every Drop of the keys becomes a move left: the checksum is made anew, so only the
    // hashes and the core's draws can tell.
    std::string stream(reinterpret_cast<const char*>(data.stream), data.header.stream_bytes);
    size_t pos = 0;
    ReplayCall call;
    bool changed = false;
    while (pos < stream.size()) {
        const size_t at = pos;
        ASSERT_TRUE(decode_replay_call(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), &pos, &call));
        if ((call.mask & CALL_FLAGS) && call.flags == 4) {
            call.flags = 1;
            uint8_t out[1024];
            const size_t n = encode_replay_call(call, out, sizeof out);
            ASSERT_EQ(n, pos - at);
            stream.replace(at, n, reinterpret_cast<const char*>(out), n);
            changed = true;
        }
    }
    ASSERT_TRUE(changed);
    const std::string file =
        build_replay_file(data.header, data.hashes, reinterpret_cast<const uint8_t*>(stream.data()));
    std::string failure;
    EXPECT_EQ(play_back(file, 0, &failure), REPLAY_FAILED);
    EXPECT_FALSE(failure.empty());
}

TEST(ReplayFile, GeneratorDistanceAndAdvanceAgree) {
    uint32_t state = 777;
    for (uint32_t n : {0u, 1u, 2u, 67000u, 1234567u}) {
        uint32_t s = state;
        for (uint32_t i = 0; i < n; ++i) s = s * 214013u + 2531011u;
        EXPECT_EQ(random_advance(state, n), s);
        EXPECT_EQ(random_distance(state, s), n);
    }
}

TEST(ReplayFile, BadFilesGetAClearMessage) {
    play_session(3, true);
    const std::string good = captured;
    std::string wrong_version = good;
    wrong_version[4] = 9;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    ReplayData data;
    std::string error;
    ASSERT_TRUE(parse_replay(good, &data, &error));
    const std::string huge_count = build_replay_file(data.header, data.hashes, data.stream)
                                       .replace(48, 4, std::string("\xff\xff\xff\x7f", 4));
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "too short"},
        {"cut off", good.substr(0, good.size() - 20), "checksum"},
        {"wrong version", wrong_version, "format version 9"},
        {"a byte flipped", flipped, "checksum"},
        {"not a replay", std::string(200, 'x'), "not a kolvane 3000 replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_replay(c.bytes, &data, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A huge count with a checksum that fits: the counts must fit the size.
    std::string fixed = huge_count.substr(0, huge_count.size() - 8);
    const uint64_t sum = fnv1a64(fixed.data(), fixed.size());
    fixed.append(reinterpret_cast<const char*>(&sum), 8);
    EXPECT_FALSE(parse_replay(fixed, &data, &error));
    EXPECT_NE(error.find("counts"), std::string::npos) << error;

    char dir[] = "/tmp/k3replayXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    EXPECT_FALSE(load_replay_file(dir, &data, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(load_replay_file(std::string(dir) + "/missing", &data, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    rmdir(dir);
}

TEST(ReplayStore, EntriesKeepTheirOwnReplaysAsTheyMoveDown) {
    char dir[] = "/tmp/k3keptXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char old_dir[4096];
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    set_default_score_table();

    // Two games in turn reach places 8 and 8 again: the first moves to place 9 with its replay.
    ReplayData data;
    std::string error;
    uint32_t scores[2];
    for (int game = 0; game < 2; ++game) {
        play_session(3 + 8 * game, true);
        ASSERT_TRUE(parse_replay(captured, &data, &error));
        scores[game] = data.header.final_score;
        keep_last_game(captured);
        for (int32_t i = SCORE_TABLE_SIZE - 1; i > 8; --i) score_table[i] = score_table[i - 1];
        score_table[8].score = scores[game];
        keep_replay_for_entry(8);
    }
    ASSERT_TRUE(load_replay_file(find_replay_slot(8), &data, &error)) << error;
    EXPECT_EQ(data.header.final_score, scores[1]);
    ASSERT_TRUE(load_replay_file(find_replay_slot(9), &data, &error)) << error;
    EXPECT_EQ(data.header.final_score, scores[0]);
    // A third game takes place 0: every replay moves down one, the tenth's is gone.
    score_table[0].score = 999999999;
    for (int32_t i = SCORE_TABLE_SIZE - 1; i > 0; --i) score_table[i] = score_table[i - 1];
    keep_replay_for_entry(0);   // the last game's score is not this entry's: no replay for it
    EXPECT_EQ(find_replay_slot(0), "");
    ASSERT_TRUE(load_replay_file(find_replay_slot(9), &data, &error)) << error;
    EXPECT_EQ(data.header.final_score, scores[1]);
    EXPECT_EQ(find_replay_slot(8), "");
    // The score file's format is untouched by all this: 120 bytes as before, if written.
    EXPECT_EQ(system((std::string("rm -rf ") + dir).c_str()), 0);
    ASSERT_EQ(chdir(old_dir), 0);
}
