// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/scripted_player.h: a scripted player for whole games through the frame driver's
// call, shared by the replay tests and the benchmark's replay figures: it plans each piece
// (lines made, the stack low, even and without holes), turns and steers there, drops or
// hard-drops (Drop, then Special within half a second), fires the special into ball play and
// steers the paddle with a pad's stick, faces down and drills in driller play, and pauses now and
// then, resuming by key or pad. Keys go through the playing screen's callbacks; the pad through
// the state the frame driver's polls read. Good enough to finish some 40-level games.
#pragma once
#include <cstdint>

#include "base/random.h"
#include "base/replay_file.h"
#include "base/screen_state.h"
#include "game/game.h"
#include "game/game_state.h"
#include "landing_plan.h"

namespace scripted {

struct Dice {
    uint64_t s;
    uint32_t next(uint32_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s % n);
    }
};

// What the pad shows at the frame driver's next polls.
struct Pad {
    unsigned int buttons = 0;
    int x = 0, y = 0;
};

struct Player {
    // `hold_back`: the percentage of calls at the planned place that wait for gravity instead of
    // pressing anything (a slower player, whose games last longer).
    // `pad_special`: instead of pressing Special with a full bar, the player holds the pad's
    // Special button from shortly after a Drop press, across the half second in which a Special
    // does not fire, and presses no key until it lets go.
    explicit Player(uint64_t seed, uint32_t hold_back = 0, bool pad_special = false)
        : dice{seed}, hold_back(hold_back), pad_special(pad_special) {}
    Dice dice;
    uint32_t hold_back;
    bool pad_special;
    uint32_t pad_special_from = 0, pad_special_until = 0;
    uint32_t planned_for = 0xffffffffu;
    int32_t plan_turns = 0, plan_column = SPAWN_COLUMN, turns_made = 0;
    uint32_t stick_down_until = 0, stick_piece = 0;
    uint32_t now = 0;
    uint32_t last_drop = 0;          // now of the latest Drop press
    uint32_t chord_special_at = 0;   // a Special due to make a hard drop with the Drop before it
    uint32_t resume_at = 0;          // while paused: when to resume
    bool resume_with_pad = false;
    // What the game went through.
    uint32_t hard_drops = 0, pauses = 0, pad_presses = 0, ball_steps_seen = 0, driller_calls = 0;

    void plan() {
        const landing::Plan best = landing::best(piece_row);
        plan_turns = best.turns;
        plan_column = best.column;
        turns_made = 0;
    }

    void drop() {
        game_special(103, 0, 0);
        last_drop = now;
        if (pad_special && power_bar >= POWER_FULL && now >= pad_special_until) {
            pad_special_from = now + dice.next(250);
            pad_special_until = pad_special_from + 200 + dice.next(700);
        }
    }

    bool holds_pad_special() const { return pad_special && now >= pad_special_from && now < pad_special_until; }

    // Presses keys (or sets the pad) before the next display call at `now` (ms).
    void act(uint32_t now_ms, Pad& pad) {
        now = now_ms;
        pad = Pad{};
        if (pad_special && now < pad_special_until && screen_state == SCREEN_PLAYING && play_mode == MODE_FALLING) {
            // No key until the hold ends: the calls stay quiet, as the recorder merges them.
            if (now >= pad_special_from) pad.buttons = 4;
            return;
        }
        if (screen_state == SCREEN_PAUSED) {
            if (now < resume_at) return;
            if (resume_with_pad) {
                pad.buttons = 1;   // any button resumes
                ++pad_presses;
            } else {
                game_keyboard(27, 0, 0);
            }
            return;
        }
        if (end_fade.load() != 0 || level_freeze > 0) return;   // nothing moves then
        if (chord_special_at != 0 && now >= chord_special_at) {
            chord_special_at = 0;
            // Within half a second of the Drop: a hard drop (unless a level change held it back).
            game_keyboard('s', 0, 0);
            ++hard_drops;
            return;
        }
        if (dice.next(4000) == 0) {   // a pause of up to three seconds
            game_keyboard(27, 0, 0);
            ++pauses;
            resume_at = now + 200 + dice.next(3000);
            resume_with_pad = dice.next(2) == 0;
            return;
        }
        if (play_mode == MODE_BALL) {
            // The paddle follows the ball, pushed by the pad's stick.
            ++ball_steps_seen;
            const float middle = paddle_x + 0.5f * PADDLE_LENGTH;
            if (ball_x < middle - 0.04f) pad.x = -1000;
            if (ball_x > middle + 0.04f) pad.x = 1000;
            if (pad.x != 0) ++pad_presses;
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
        // ball play. (So does a hard drop's Special that a level change held back past the
        // half second.)
        if (!pad_special && power_bar >= POWER_FULL && now - last_drop > 600 && dice.next(20) == 0) {
            game_keyboard('s', 0, 0);
            return;
        }
        if (pieces_locked != planned_for) {
            planned_for = pieces_locked;
            plan();
        }
        // The stick held down, for this piece only: the pad's Drop, once held for four polls.
        if (now < stick_down_until && pieces_locked == stick_piece) pad.y = 1000;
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
            if (hold_back != 0 && dice.next(100) < hold_back) return;
            const uint32_t r = dice.next(10);
            if (r < 2) {
                drop();
                chord_special_at = now + 20 + dice.next(300);
            } else if (r < 3) {
                stick_down_until = now + 150 + dice.next(300);
                stick_piece = pieces_locked;
                ++pad_presses;
            } else if (r < 7) {
                drop();
            }
        }
    }
};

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

}  // namespace scripted
