// SPDX-License-Identifier: GPL-3.0-or-later
// bench/scripted_game.cpp: a simple player, and five minutes of play through the real frame
// driver with every heap allocation counted: those of level-picture loads and of track and
// sample-set loads apart from all others.
#include <cstdio>
#include <cstring>
#include <random>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "../tests/common/landing_plan.h"
#include "bench.h"
#include "game/game.h"
#include "game/game_state.h"
#include "gfx/textures.h"
#include "shell/game_display.h"
#include "base/screen_state.h"

namespace {

// ---- the player ----------------------------------------------------------------------------
// At each new piece it tries every turn count and column, keeps the landing that completes most
// lines and leaves the stack low, even and without holes, and steers there. In ball play it
// follows the ball with the paddle; in driller play it walks, jumps and drills at random.
std::mt19937 player_roll;
// The pieces_locked value the current plan was made for. All ones means no plan yet, so the next
// press in falling play makes one.
uint32_t planned_piece = 0xffffffffu;
int32_t plan_turns = 0;
int32_t plan_column = SPAWN_COLUMN;
// Counts the turn presses made for this plan, not the turns the game carried out.
int32_t turns_made = 0;

// Takes the target from landing::best and starts the press count again. Without that reset the new
// piece would pass for one already turned and would be slid in its spawn position.
void make_plan() {
    const landing::Plan best = landing::best(piece_row);
    plan_turns = best.turns;
    plan_column = best.column;
    turns_made = 0;
}

// True for percent out of 100 remainders: chance(30) holds for 0 to 29. Each call advances
// player_roll, so adding or removing one changes the rest of the scripted play.
bool chance(uint32_t percent) { return player_roll() % 100u < percent; }

// ---- the counted game ----------------------------------------------------------------------
uint32_t bench_clock_ms = 0;
// Installed as elapsed_time_source. This time moves only when the display loop adds to it, so the
// amount of play does not depend on the speed of the machine.
uint32_t bench_clock() { return bench_clock_ms; }

// These two counters run on through both passes; the report takes the second pass's share by
// subtracting the values noted after the first.
int level_loads = 0;
int track_loads = 0;

// Installed as load_level_image_hook. It puts back the category it found instead of HEAP_OTHER,
// because a load can come in the middle of a display call whose remaining allocations belong to
// its drawing stage.
void counted_level_image(int32_t level) {
    ++level_loads;
    const HeapCategory before = heap_category();
    heap_set_category(HEAP_LEVEL_PICTURE);
    load_level_image(level);
    heap_set_category(before);
}

// The game reports a track request just before it makes it; the load runs until the next
// request of any kind or the end of the display call, whichever comes first.
HeapCategory category_before_track = HEAP_OTHER;
bool steps_only = false;   // the bare-steps pass: the rest of a step that asked for a sound counts apart

// Moves the heap category along with the game's sound requests. In the display pass a track
// request during stage 2 switches from that stage to HEAP_SAMPLE_SET, and the next request of
// another kind switches back to stage 2. In the bare-steps pass such a request goes to
// HEAP_SOUND_REQUEST instead, and the loop there ends that share after the step.
void note_cue(GameSoundKind kind, int32_t) {
    if (steps_only && kind != CUE_TRACK) {
        heap_set_category(HEAP_SOUND_REQUEST);
        return;
    }
    if (kind == CUE_TRACK) {
        ++track_loads;
        // With two track requests in a row the category is already HEAP_SAMPLE_SET. Saving it then
        // would make the later restore a no-op, and ordinary play would be counted as loading.
        if (heap_category() != HEAP_SAMPLE_SET) category_before_track = heap_category();
        heap_set_category(HEAP_SAMPLE_SET);
    } else if (heap_category() == HEAP_SAMPLE_SET) {
        heap_set_category(category_before_track);
    }
}

// Used for the first game and for each one that follows a finished game. It leaves the category at
// HEAP_OTHER, so the caller has to set its own again before the next display call.
void start_counted_game() {
    heap_set_category(HEAP_GAME_START);
    level_count = 40;
    new_game();
    change_screen(SCREEN_PLAYING);
    heap_set_category(HEAP_OTHER);
}

// The same player and game without pictures or mixing: what the game core allocates alone.
HeapCounts steps_only_allocations(uint32_t total_ms) {
    steps_only = true;
    // The same seed as in the display pass, so the player draws from the same random sequence.
    player_reset(2026);
    level_count = 40;
    // This game is set up before the counts are cleared and counting is switched on, so the new
    // games in this pass's figures are only those that replace a finished one.
    new_game();
    screen_state = SCREEN_PLAYING;
    game_sound_observer = note_cue;
    heap_reset_counts();
    heap_set_category(HEAP_OTHER);
    heap_count_on_this_thread(true);
    // One round is one millisecond and at most one game step: 300 seconds make 300,000 rounds.
    for (uint32_t s = 0; s < total_ms; ++s) {
        ++screen_time;
        screen_time_f = static_cast<float>(screen_time);
        if (screen_state == SCREEN_PLAYING) {
            player_press();
            game_tick();
            // note_cue may have left the category at a sound request or a track load. Resetting it
            // here ends that share with the step.
            heap_set_category(HEAP_OTHER);
        }
        // A press lasts for one step: flags still set after the step must not carry over into the
        // next, as player_press only sets flags and never clears them.
        std::memset(action_flags, 0, sizeof action_flags);
        if (screen_state != SCREEN_PLAYING) {
            heap_set_category(HEAP_GAME_START);
            new_game();
            screen_state = SCREEN_PLAYING;
            heap_set_category(HEAP_OTHER);
        }
    }
    heap_count_on_this_thread(false);
    game_sound_observer = nullptr;
    steps_only = false;
    return heap_counts();
}

// The mixer's output goes here and is overwritten by the next block; only the allocations made
// while mixing matter.
int16_t mix_buffer[2 * 4096];

}  // namespace

// Restarts the random sequence and drops the plan. The old turn count and column may stay, since
// make_plan overwrites them before they are used in falling play.
void player_reset(uint32_t seed) {
    player_roll.seed(seed);
    planned_piece = 0xffffffffu;
}

// Chooses the presses for one display call or one game step by setting action_flags, so it has to
// run just before that call.
void player_press() {
    if (play_mode == MODE_BALL) {
        // The ball is compared with the paddle's middle, with 0.05 of slack on both sides so that
        // the paddle does not twitch around it. With the middle at 3.0, a ball at 3.04 gives no
        // press and one at 3.06 gives a press to the right.
        const float middle = paddle_x + 0.5f * PADDLE_LENGTH;
        if (ball_x < middle - 0.05f) action_flags[ACTION_LEFT] = 1;
        if (ball_x > middle + 0.05f) action_flags[ACTION_RIGHT] = 1;
        return;
    }
    if (play_mode == MODE_DRILLER) {
        // One roll is shared by all the actions, so at most one is pressed: 10% left, 10% right,
        // 4% and 6% for the two turns, 3% drop, and nothing in the other 67%.
        const uint32_t r = player_roll() % 100u;
        if (r < 10) action_flags[ACTION_LEFT] = 1;
        else if (r < 20) action_flags[ACTION_RIGHT] = 1;
        else if (r < 24) action_flags[ACTION_ROTATE_L] = 1;
        else if (r < 30) action_flags[ACTION_ROTATE_R] = 1;
        else if (r < 33) action_flags[ACTION_DROP] = 1;
        return;
    }
    // The plan is made once per piece, when the locked count has changed, and not at every call.
    if (pieces_locked != planned_piece) {
        planned_piece = pieces_locked;
        make_plan();
    }
    // Turns come first, then the slide, then the drop. Each turn waits for turn_offset to return
    // to zero: a plan of two turns presses, waits, presses again, and only then do the column
    // tests below apply.
    if (turns_made < plan_turns && turn_offset == 0) {
        action_flags[ACTION_ROTATE_L] = 1;
        ++turns_made;   // a refused turn still counts: the plan just goes stale
    } else if (turns_made >= plan_turns && slide_offset == 0 && piece_column < plan_column) {
        action_flags[ACTION_RIGHT] = 1;
    } else if (turns_made >= plan_turns && slide_offset == 0 && piece_column > plan_column) {
        action_flags[ACTION_LEFT] = 1;
    } else if (turns_made >= plan_turns && piece_column == plan_column && chance(30)) {
        // At 30% a call the drop comes after a little over three calls on average, once the piece
        // is in its column.
        action_flags[ACTION_DROP] = 1;
    }
    // Independent of the steering, so it can join another press. The roll is made only with a full
    // bar; until then no random number is used up here.
    if (power_bar >= POWER_FULL && chance(5)) action_flags[ACTION_SPECIAL] = 1;
}

// Runs two passes, first through game_display with mixing and then as bare steps. The clock, the
// level hook and the sound observer are in place before the first game starts and stay until the
// second pass is over, because that pass sorts its loads through them too.
void bench_scripted_game(const BenchOptions& options) {
    std::printf("\n== Heap allocations in %d s of scripted play (%d ms of play per display call) ==\n",
                options.game_seconds, options.ms_per_display);
    if (!heap_counter_available()) {
        std::printf("not counted: this build's sanitizer owns malloc\n");
        return;
    }
    uint32_t (*saved_clock)() = elapsed_time_source;
    void (*saved_hook)(int32_t) = load_level_image_hook;
    elapsed_time_source = bench_clock;
    load_level_image_hook = counted_level_image;
    game_sound_observer = note_cue;
    player_reset(2026);
    level_loads = track_loads = 0;

    // The mixer runs beside the game as the audio thread would, here on the one counted thread.
    const double frames_per_ms = SOUND_MIX_RATE / 1000.0;
    double frames_owed = 0.0;
    int games = 1;
    uint32_t level_changes = 0;
    uint32_t highest_level = 1;
    bool seen_mode[3] = {false, false, false};
    const uint32_t total_ms = static_cast<uint32_t>(options.game_seconds) * 1000u;
    uint32_t played_ms = 0;
    uint64_t display_calls = 0;
    const double started = now_seconds();

    heap_reset_counts();
    heap_count_on_this_thread(true);
    start_counted_game();
    while (played_ms < total_ms) {
        bench_clock_ms += static_cast<uint32_t>(options.ms_per_display);
        played_ms += static_cast<uint32_t>(options.ms_per_display);
        player_press();
        const uint32_t level_before = level;
        // The stage is read before the call, which may move on to another. The cast relies on the
        // stage categories being consecutive from HEAP_STAGE_0.
        heap_set_category(static_cast<HeapCategory>(HEAP_STAGE_0 + render_stage));
        game_display();
        ++display_calls;
        heap_set_category(HEAP_OTHER);
        // Level values from LEVEL_MARKER_40 up are left out of both figures.
        if (level != level_before && level < LEVEL_MARKER_40) ++level_changes;
        if (level > highest_level && level < LEVEL_MARKER_40) highest_level = level;
        seen_mode[play_mode] = true;
        // The fraction of a block is carried over. At a mix rate of 44,100, for example, 5 ms
        // would owe 220.5 frames; the fifth call would reach 1102.5, mix one block of 1024 and
        // keep 78.5.
        frames_owed += frames_per_ms * options.ms_per_display;
        heap_set_category(HEAP_MIXER);
        while (frames_owed >= 1024.0) {
            sound_mix_frames(mix_buffer, 1024);
            frames_owed -= 1024.0;
        }
        heap_set_category(HEAP_OTHER);
        if (screen_state != SCREEN_PLAYING && screen_state != SCREEN_PAUSED) {   // the game ended
            start_counted_game();
            ++games;
        }
    }
    heap_count_on_this_thread(false);
    const double seconds = now_seconds() - started;
    // Copied now because the bare-steps pass clears the counters.
    const HeapCounts c = heap_counts();
    const int game_level_loads = level_loads;
    const int game_track_loads = track_loads;
    const HeapCounts core = steps_only_allocations(total_ms);
    game_sound_observer = nullptr;
    load_level_image_hook = saved_hook;
    elapsed_time_source = saved_clock;
    close_game_music();

    uint64_t other_calls = 0, other_bytes = 0;
    // Everything but the two kinds of load, buffer swaps included, is held against the target of
    // zero.
    for (int k = HEAP_OTHER; k < HEAP_CATEGORY_COUNT; ++k) {
        if (k == HEAP_LEVEL_PICTURE || k == HEAP_SAMPLE_SET) continue;
        other_calls += c.calls[k];
        other_bytes += c.bytes[k];
    }
    std::printf("played: %d game(s), %u level changes, highest level %u, modes seen: falling %s, ball %s, "
                "driller %s (%.1f s of wall time)\n",
                games, level_changes, highest_level, seen_mode[0] ? "yes" : "no", seen_mode[1] ? "yes" : "no",
                seen_mode[2] ? "yes" : "no", seconds);
    auto row = [](const char* name, uint64_t calls, uint64_t bytes) {
        std::printf("  %-48s %10llu allocations %14llu bytes\n", name, static_cast<unsigned long long>(calls),
                    static_cast<unsigned long long>(bytes));
    };
    char name[96];
    std::snprintf(name, sizeof name, "level-picture loads (%d)", game_level_loads);
    row(name, c.calls[HEAP_LEVEL_PICTURE], c.bytes[HEAP_LEVEL_PICTURE]);
    std::snprintf(name, sizeof name, "track and sample-set loads (%d)", game_track_loads);
    row(name, c.calls[HEAP_SAMPLE_SET], c.bytes[HEAP_SAMPLE_SET]);
    row("all others                     (target 0)", other_calls, other_bytes);
    row("  of which: new games", c.calls[HEAP_GAME_START], c.bytes[HEAP_GAME_START]);
    row("            mixing", c.calls[HEAP_MIXER], c.bytes[HEAP_MIXER]);
    for (int k = 0; k < 6; ++k) {
        std::snprintf(name, sizeof name, "            display calls drawing stage %d%s", k,
                      k == 5 ? " (but the swap)" : "");
        row(name, c.calls[HEAP_STAGE_0 + k], c.bytes[HEAP_STAGE_0 + k]);
    }
    row("            buffer swaps (window system)", c.calls[HEAP_BUFFER_SWAP], c.bytes[HEAP_BUFFER_SWAP]);
    row("            elsewhere", c.calls[HEAP_OTHER], c.bytes[HEAP_OTHER]);
    std::printf("  %llu complete pictures drawn: %.0f allocations a picture outside the loads\n",
                static_cast<unsigned long long>(display_calls / 6),
                display_calls >= 6 ? static_cast<double>(other_calls) / static_cast<double>(display_calls / 6) : 0.0);
    // Six display calls make a picture and an unfinished one is dropped: 100 calls give 16. With
    // fewer than six there is nothing to divide by, so no figure is recorded.
    if (display_calls >= 6) {
        const double pictures = static_cast<double>(display_calls / 6);
        // The swaps get a figure of their own without a goal, as their allocations come from the
        // window system.
        const uint64_t swaps = c.calls[HEAP_BUFFER_SWAP];
        bench_figure("heap_allocs_per_picture/scripted_play", static_cast<double>(other_calls - swaps) / pictures, "1",
                     0.0, Goal::AT_MOST);
        bench_figure("heap_allocs_per_picture/scripted_play_swap", static_cast<double>(swaps) / pictures, "1");
    }
    std::printf("the same player for %d s as bare game steps (no drawing, no mixing):\n", options.game_seconds);
    // If the counters end at 12 and 5 and stood at 8 and 3 after the first pass, this prints 6.
    std::snprintf(name, sizeof name, "  level-picture and track loads (%d)",
                  level_loads + track_loads - game_level_loads - game_track_loads);
    row(name, core.calls[HEAP_LEVEL_PICTURE] + core.calls[HEAP_SAMPLE_SET],
        core.bytes[HEAP_LEVEL_PICTURE] + core.bytes[HEAP_SAMPLE_SET]);
    row("  new games", core.calls[HEAP_GAME_START], core.bytes[HEAP_GAME_START]);
    row("  steps, from a sound request to the step's end", core.calls[HEAP_SOUND_REQUEST],
        core.bytes[HEAP_SOUND_REQUEST]);
    row("  steps otherwise", core.calls[HEAP_OTHER], core.bytes[HEAP_OTHER]);
    // The verdict is on the display pass and still includes the swaps, so these alone can turn it
    // to "NOT met".
    std::printf("  zero allocations during play besides the loads: %s\n", other_calls == 0 ? "met" : "NOT met");
}
