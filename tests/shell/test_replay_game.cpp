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

namespace {

uint32_t fake_now = 0;
uint32_t fake_clock() { return fake_now; }

struct Dice {
    uint64_t s;
    uint32_t next(uint32_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s % n);
    }
};

// The pad as the frame driver's polls read it: the player sets it between calls.
unsigned int pad_buttons = 0;
int pad_x = 0, pad_y = 0;
void scripted_pad() { game_joystick(pad_buttons, pad_x, pad_y, 0); }

std::string recorded;
void keep_recording(const std::string& file) { recorded = file; }

// What a game ended as; taken before end_replay gives the watcher's values back.
struct EndState {
    uint32_t score = 0, lines = 0, level = 0;
    uint64_t hash = 0;
};
EndState end_state() { return {score, lines_total, level, game_state_hash()}; }

// ---- the player -----------------------------------------------------------------------------
int32_t rate_landing(const int32_t grid[4][4], int32_t column) {
    int32_t row = piece_row;
    if (!fits(grid, row, column)) return -1000000;
    while (fits(grid, row - 1, column)) --row;
    int32_t cells[BOARD_ROWS][BOARD_COLUMNS];
    std::memcpy(cells, board, sizeof cells);
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 4; ++j)
            if (grid[k][j] != 0 && row + k < BOARD_ROWS) cells[row + k][column + j] = grid[k][j];
    int32_t full = 0, holes = 0, height = 0, bumps = 0, previous_top = -2;
    for (int32_t r = 0; r < VISIBLE_ROWS; ++r) {
        bool is_full = true;
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) is_full = is_full && cells[r][c] != 0;
        full += is_full ? 1 : 0;
    }
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        int32_t top = -1;
        for (int32_t r = BOARD_ROWS - 1; r >= 0 && top < 0; --r)
            if (cells[r][c] != 0) top = r;
        height += top + 1;
        if (previous_top != -2) bumps += top > previous_top ? top - previous_top : previous_top - top;
        previous_top = top;
        for (int32_t r = 0; r < top; ++r) holes += cells[r][c] == 0 ? 1 : 0;
    }
    return full * 760 - height * 51 - holes * 356 - bumps * 184;
}

struct Player {
    // The player is good enough to finish some games, not every one: this seed's game ends at
    // the last level on this build's rules. Should a change of the rules end it sooner, another
    // seed that finishes does as well.
    Dice dice{7};
    uint32_t planned_for = 0xffffffffu;
    int32_t plan_turns = 0, plan_column = SPAWN_COLUMN, turns_made = 0;
    uint32_t stick_down_until = 0, stick_piece = 0;
    uint32_t last_drop = 0;          // fake_now of the latest Drop press
    uint32_t chord_special_at = 0;   // a Special due to make a hard drop with the Drop before it
    uint32_t resume_at = 0;          // while paused: when to resume
    bool resume_with_pad = false;
    // What the game went through.
    uint32_t hard_drops = 0, pauses = 0, pad_presses = 0, ball_steps_seen = 0, driller_calls = 0;

    void plan() {
        int32_t grid[4][4];
        std::memcpy(grid, piece_grid, sizeof grid);
        const int32_t orientations = piece_type <= 2 ? 2 : piece_type == 3 ? 1 : 4;
        int32_t best = -2000000;
        plan_turns = 0;
        plan_column = piece_column;
        for (int32_t turns = 0; turns < orientations; ++turns) {
            for (int32_t column = -3; column < BOARD_COLUMNS; ++column) {
                int32_t rating = rate_landing(grid, column);
                if (rating > best) {
                    best = rating;
                    plan_turns = turns;
                    plan_column = column;
                }
            }
            turn_grid_left(grid, piece_type);
        }
        turns_made = 0;
    }

    void drop() {
        game_special(103, 0, 0);
        last_drop = fake_now;
    }

    // Presses keys (or sets the pad) before the next display call.
    void act() {
        pad_buttons = 0;
        pad_x = pad_y = 0;
        if (screen_state == SCREEN_PAUSED) {
            if (fake_now < resume_at) return;
            if (resume_with_pad) {
                pad_buttons = 1;   // any button resumes
                ++pad_presses;
            } else {
                game_keyboard(27, 0, 0);
            }
            return;
        }
        if (end_fade.load() != 0 || level_freeze > 0) return;   // nothing moves then
        if (chord_special_at != 0 && fake_now >= chord_special_at) {
            chord_special_at = 0;
            game_keyboard('s', 0, 0);   // within half a second of the Drop: a hard drop
            ++hard_drops;
            return;
        }
        if (dice.next(4000) == 0) {   // a pause of up to three seconds
            game_keyboard(27, 0, 0);
            ++pauses;
            resume_at = fake_now + 200 + dice.next(3000);
            resume_with_pad = dice.next(2) == 0;
            return;
        }
        if (play_mode == MODE_BALL) {
            // The paddle follows the ball, pushed by the pad's stick.
            ++ball_steps_seen;
            const float middle = paddle_x + 0.5f * PADDLE_LENGTH;
            if (ball_x < middle - 0.04f) pad_x = -1000;
            if (ball_x > middle + 0.04f) pad_x = 1000;
            if (pad_x != 0) ++pad_presses;
            return;
        }
        if (play_mode == MODE_DRILLER) {
            ++driller_calls;
            // Mostly drilling down through the stack; now and then a walk or a jump.
            const uint32_t r = dice.next(100);
            if (r < 6) game_special(100, 0, 0);
            else if (r < 12) game_special(102, 0, 0);
            else if (r < 14) game_special(101, 0, 0);   // jump
            else if (r < 30) game_special(103, 0, 0);   // face down
            else if (r < 50) game_keyboard('a', 0, 0);  // drill
            return;
        }
        // Falling play. With a full bar, now and then the special: the board turns over into
        // ball play. (A hard drop with a full bar fires it too.)
        if (power_bar >= POWER_FULL && fake_now - last_drop > 600 && dice.next(20) == 0) {
            game_keyboard('s', 0, 0);
            return;
        }
        if (pieces_locked != planned_for) {
            planned_for = pieces_locked;
            plan();
        }
        // The stick held down, for this piece only: the pad's Drop, once held for four polls.
        if (fake_now < stick_down_until && pieces_locked == stick_piece) pad_y = 1000;
        if (rotation_state != plan_turns && turns_made < 8) {
            // A piece starts unturned; a refused turn still counts, and the plan goes stale.
            // A press waits for a step to have taken the one before.
            if (turn_offset == 0 && blocked_flash == 0 && screen_time != prev_screen_time) {
                game_special(101, 0, 0);
                ++turns_made;
            }
        } else if (slide_offset == 0 && piece_column != plan_column) {
            game_special(piece_column < plan_column ? 102 : 100, 0, 0);
        } else if (piece_column == plan_column && piece_row < DROP_ROW_LIMIT) {
            const uint32_t r = dice.next(10);
            if (r < 2) {
                drop();
                chord_special_at = fake_now + 20 + dice.next(300);
            } else if (r < 3) {
                stick_down_until = fake_now + 150 + dice.next(300);
                stick_piece = pieces_locked;
                ++pad_presses;
            } else if (r < 7) {
                drop();
            }
        }
    }
};

void reset_program_state() {
    message_boxes_enabled = false;
    set_default_settings();
    level_count = 40;
    levels_unlocked = 40;
    install_screen_callbacks = nullptr;
    load_level_image_hook = nullptr;
    elapsed_time_source = fake_clock;
    force_joystick_poll = scripted_pad;
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    replay_mode = REPLAY_OFF;
    joy_poll_steps = 0;
    std::memset(joy_hold, 0, sizeof joy_hold);
    pause_selection = 0;
    pad_buttons = 0;
    pad_x = pad_y = 0;
}

// The display calls of pictures at `rate` a second: six calls a picture, as the frame driver
// draws a sixth of it in each; the sixth waits for the display. Between the calls the
// renderers draw about 67,000 numbers a picture.
struct Pictures {
    double rate;
    Dice dice;
    uint32_t call = 0;
    double clock = 0.0;
    uint32_t next_ms() {
        const uint32_t stage = call++ % 6;
        clock += stage == 5 ? 1000.0 / rate - 5.0 * 0.3 : 0.3;
        return static_cast<uint32_t>(clock);
    }
    void draw() { random_state = random_advance(random_state, 9000 + dice.next(4500)); }
};

struct Played {
    EndState end;
    Player player;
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
        p.player.act();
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
