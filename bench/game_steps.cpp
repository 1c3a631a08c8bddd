// SPDX-License-Identifier: GPL-3.0-or-later
// bench/game_steps.cpp: the cost of game steps: ordinary falling play with random presses, the
// heaviest single steps (a hard drop from the top, a four-line clear through special blocks, a
// drill that takes a large area) and a 2000-step catch-up of the frame driver.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double nanoseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

// What a pair of clock reads costs by itself; taken off every single-step figure.
double clock_overhead_ns() {
    std::vector<double> samples;
    samples.reserve(10001);
    for (int i = 0; i < 10001; ++i) {
        const auto a = Clock::now();
        const auto b = Clock::now();
        samples.push_back(nanoseconds(a, b));
    }
    return median_of(samples);
}

void clear_flags() { std::memset(action_flags, 0, sizeof action_flags); }

void fresh_game(uint32_t seed) {
    random_state = seed;
    screen_state = SCREEN_PLAYING;
    screen_time = 100000;
    prev_screen_time = screen_time;
    screen_time_f = static_cast<float>(screen_time);
    level_count = 40;
    new_game();
    level_freeze = 0;
    clear_flags();
}

void clear_board() {
    std::memset(board, 0, sizeof board);
    std::memset(cell_fade, 0, sizeof cell_fade);
}

// Between the trials of one heavy step: a new game would reload the track and its sample set,
// so only what the trials depend on is put back. Piece and generator come from the seed.
void reset_trial(uint32_t seed) {
    random_state = seed;
    screen_state = SCREEN_PLAYING;
    clear_board();
    clear_flags();
    play_mode = MODE_FALLING;
    board_flip = 0;
    end_fade.store(0);
    level_freeze = 0;
    lines_to_go = 1000;   // no level change (and its file loads) inside a timed step
    spawn_timer = 0;
    slide_offset = 0;
    turn_offset = 0;
    hard_drop_request = 0;
    special_request = 0;
    driller_request = 0;
    effect_timer = 0;
    burst_timer = 0;
    column_blast_timer = 0;
    for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
        shot_timer[c] = 0;
        shot_row[c] = -1;
    }
    piece_type = static_cast<int32_t>(seed % SHAPE_COUNT);
    std::memcpy(piece_grid, PIECE_SHAPES[piece_type], sizeof piece_grid);
    rotation_state = 0;
    piece_column = SPAWN_COLUMN;
}

// One step, timed alone.
double timed_tick() {
    const auto a = Clock::now();
    game_tick();
    const auto b = Clock::now();
    clear_flags();
    return nanoseconds(a, b);
}

struct OrdinaryRun {
    double median_ns;
    double p99_ns;
    double p999_ns;
    double wall_rate;   // falling-play steps over their summed wall time
    double cpu_rate;    // every step over the thread's CPU time for them (preemption left out)
    int games;
};

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The value below which the fraction q of the sorted times lies.
double quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0.0;
    return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// Random presses, about eleven a second. The single-step figures take falling play only: ball,
// driller and paused steps, level changes (which load files) and the end fade still run but
// are left out. New games start outside the clocks.
OrdinaryRun ordinary_play(int steps, uint32_t seed, double overhead) {
    fresh_game(seed);
    std::mt19937 input(seed);
    std::uniform_int_distribution<int32_t> roll(0, 99999);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    double total = 0.0;
    double cpu = 0.0;
    OrdinaryRun result{};
    result.games = 1;
    double cpu_start = thread_cpu_seconds();
    for (int s = 0; s < steps; ++s) {
        ++screen_time;
        screen_time_f = static_cast<float>(screen_time);
        const int32_t r = roll(input);
        if (r < 300) action_flags[ACTION_LEFT] = 1;
        else if (r < 600) action_flags[ACTION_RIGHT] = 1;
        else if (r < 900) action_flags[ACTION_DROP] = 1;
        else if (r < 1000) action_flags[ACTION_ROTATE_L] = 1;
        else if (r < 1100) action_flags[ACTION_ROTATE_R] = 1;
        else if (r < 1110) hard_drop_request = 1;
        const bool falling = play_mode == MODE_FALLING && end_fade.load() == 0 && level_freeze == 0;
        const uint32_t level_before = level;
        const double t = timed_tick() - overhead;
        if (falling && level == level_before) {
            times.push_back(t);
            total += t;
        }
        if (screen_state != SCREEN_PLAYING) {   // the end fade ran out: the next game
            cpu += thread_cpu_seconds() - cpu_start;
            fresh_game(seed + static_cast<uint32_t>(s));
            ++result.games;
            cpu_start = thread_cpu_seconds();
        }
    }
    cpu += thread_cpu_seconds() - cpu_start;
    std::sort(times.begin(), times.end());
    result.median_ns = quantile(times, 0.5);
    result.p99_ns = quantile(times, 0.99);
    result.p999_ns = quantile(times, 0.999);
    result.wall_rate = total > 0.0 ? 1e9 * static_cast<double>(times.size()) / total : 0.0;
    result.cpu_rate = cpu > 0.0 ? static_cast<double>(steps) / cpu : 0.0;
    return result;
}

// A piece just below the highest row a hard drop acts from, on an empty board: it falls the
// whole height and locks in the one step.
double hard_drop_step(uint32_t seed, double overhead, bool& ok) {
    reset_trial(seed);
    piece_row = DROP_ROW_LIMIT - 1;
    fall_delay = 0;
    lock_counter = 0;
    hard_drop_request = 1;
    const uint32_t locked = pieces_locked;
    const double t = timed_tick() - overhead;
    ok = ok && pieces_locked == locked + 1;
    return t;
}

// Four rows full but for one column, with every kind of special block among them and a stack
// above for the shots and the column blast; an upright bar rests in the gap at its last
// resting iteration, so the step locks it and clears the four lines.
double four_line_step(uint32_t seed, double overhead, bool& ok) {
    reset_trial(seed);
    constexpr int32_t GAP = 4;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) board[r][c] = c == GAP ? 0 : 1 + (r + c) % 7;
    }
    for (int32_t r = 4; r < 9; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) board[r][c] = (r + c) % 3 == 0 ? 0 : 1 + (r * c) % 7;
    }
    // Rows go bottom first; the blocks that remove cells sit in the last full row, so they
    // take the stack above and leave the other full rows whole.
    board[1][6] = CELL_SCREEN_EFFECT;
    board[2][8] = CELL_PLAIN_SPECIAL;
    board[3][1] = CELL_BURST;
    board[3][5] = CELL_COLUMN_BLAST;
    board[3][7] = CELL_SHOTS;
    piece_type = 0;
    std::memcpy(piece_grid, PIECE_SHAPES[0], sizeof piece_grid);
    piece_column = GAP - 1;   // the bar stands in grid column 1
    piece_row = 0;
    fall_delay = 0;
    lock_counter = LOCK_ITERATIONS;
    rotation_state = 0;
    const uint32_t lines = lines_total;
    const double t = timed_tick() - overhead;
    ok = ok && lines_total == lines + 4;
    return t;
}

// Driller play on fifteen rows of one colour (column 0 left open so no line is full), the
// driller standing on top facing down: the drill takes the whole area of 135 cells.
double large_drill_step(uint32_t seed, double overhead, bool& ok) {
    reset_trial(seed);
    for (int32_t r = 0; r < 15; ++r) {
        for (int32_t c = 1; c < BOARD_COLUMNS; ++c) board[r][c] = 3;
    }
    play_mode = MODE_DRILLER;
    driller_time = DRILLER_STEPS;
    driller_over = 0;
    driller_x = 0.55f;
    driller_y = 0.75f;
    driller_facing = FACING_DOWN;
    jump_timer = 0;
    drill_timer = 0;
    drill_combo = 0;
    action_flags[ACTION_ROTATE_R] = 1;
    const double t = timed_tick() - overhead;
    ok = ok && drill_combo >= 100;
    return t;
}

void no_joystick_poll() {}

// 2000 ms of screen time to make up in one display call, as after a stall; the game has been
// played for a while first so the board is not empty.
struct CatchUp {
    double wall_ms;
    double cpu_ms;   // the thread's CPU time: what preemption on a loaded machine does not touch
};

CatchUp catch_up(uint32_t seed, bool& ok) {
    if (screen_state != SCREEN_PLAYING) fresh_game(seed);
    for (int s = 0; s < 3000 && screen_state == SCREEN_PLAYING; ++s) {
        ++screen_time;
        screen_time_f = static_cast<float>(screen_time);
        player_press();
        game_tick();
        clear_flags();
    }
    if (screen_state != SCREEN_PLAYING) fresh_game(seed);
    void (*saved_poll)() = force_joystick_poll;
    force_joystick_poll = no_joystick_poll;
    prev_screen_time = screen_time;
    screen_time += 2000;
    const double cpu_a = thread_cpu_seconds();
    const double a = now_seconds();
    const bool stayed = run_game_steps();
    const double b = now_seconds();
    const double cpu_b = thread_cpu_seconds();
    force_joystick_poll = saved_poll;
    ok = ok && stayed;
    return {(b - a) * 1e3, (cpu_b - cpu_a) * 1e3};
}

template <typename Step>
double median_of_runs(int trials, Step step, double overhead, bool& ok) {
    std::vector<double> runs;
    fresh_game(1);
    for (int run = 0; run < BENCH_RUNS; ++run) {
        std::vector<double> trial_times;
        for (int t = 0; t < trials; ++t) {
            trial_times.push_back(step(static_cast<uint32_t>(1 + run * trials + t), overhead, ok));
        }
        runs.push_back(median_of(trial_times));
    }
    return median_of(runs);
}

}  // namespace

void bench_game_steps(const BenchOptions& options) {
    const double overhead = clock_overhead_ns();
    std::printf("\n== Game steps (clock read pair %.0f ns, taken off each single step) ==\n", overhead);

    std::vector<double> medians, p99s, p999s, wall_rates, cpu_rates;
    int games = 0;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        const OrdinaryRun r = ordinary_play(options.step_count, 1000u + static_cast<uint32_t>(run), overhead);
        medians.push_back(r.median_ns);
        p99s.push_back(r.p99_ns);
        p999s.push_back(r.p999_ns);
        wall_rates.push_back(r.wall_rate);
        cpu_rates.push_back(r.cpu_rate);
        games += r.games;
    }
    const double median_step = median_of(medians);
    std::printf("ordinary falling play, random presses (%d steps a run, %d games in all):\n",
                options.step_count, games);
    std::printf("  game_tick median            %9.3f us   (target < 1 us)   %s\n", median_step / 1e3,
                median_step < 1000.0 ? "met" : "OVER");
    bench_figure("game_tick_median/falling", median_step / 1e3, "us", 1.0, Goal::AT_MOST);
    std::printf("  99th / 99.9th percentile    %9.3f / %.3f us (preemption on this loaded machine lands here)\n",
                median_of(p99s) / 1e3, median_of(p999s) / 1e3);
    std::printf("  steps per second            %9.0f   (falling steps over their summed wall time)\n",
                median_of(wall_rates));
    std::printf("  steps per CPU second        %9.0f   (all steps over the thread's CPU time)\n",
                median_of(cpu_rates));

    bool drop_ok = true, lines_ok = true, drill_ok = true, catch_ok = true;
    const double drop = median_of_runs(21, hard_drop_step, overhead, drop_ok);
    const double lines = median_of_runs(21, four_line_step, overhead, lines_ok);
    const double drill = median_of_runs(21, large_drill_step, overhead, drill_ok);
    std::printf("heaviest single steps:\n");
    std::printf("  hard drop from the top      %9.2f us%s\n", drop / 1e3, drop_ok ? "" : "   (SET-UP FAILED)");
    std::printf("  four lines with specials    %9.2f us%s\n", lines / 1e3, lines_ok ? "" : "   (SET-UP FAILED)");
    std::printf("  drill of a 135-cell area    %9.2f us%s\n", drill / 1e3, drill_ok ? "" : "   (SET-UP FAILED)");

    std::vector<double> catch_runs, catch_cpu_runs;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        fresh_game(77u + static_cast<uint32_t>(run));
        player_reset(77u + static_cast<uint32_t>(run));
        std::vector<double> walls, cpus;
        for (int t = 0; t < 7; ++t) {
            const CatchUp c = catch_up(static_cast<uint32_t>(77 + run * 7 + t), catch_ok);
            walls.push_back(c.wall_ms);
            cpus.push_back(c.cpu_ms);
        }
        catch_runs.push_back(median_of(walls));
        catch_cpu_runs.push_back(median_of(cpus));
    }
    const double catch_ms = median_of(catch_runs);
    const double catch_cpu_ms = median_of(catch_cpu_runs);
    std::printf("  2000-step catch-up, wall    %9.3f ms   (target < 1.5 ms)   %s%s\n", catch_ms,
                catch_ms < 1.5 ? "met" : "OVER", catch_ok ? "" : "   (LEFT THE GAME SCREEN)");
    std::printf("  2000-step catch-up, CPU     %9.3f ms   (target < 1.5 ms)   %s\n", catch_cpu_ms,
                catch_cpu_ms < 1.5 ? "met" : "OVER");
    bench_figure("catch_up_2000_steps/wall", catch_ms, "ms", 1.5, Goal::AT_MOST);
    bench_figure("catch_up_2000_steps/cpu", catch_cpu_ms, "ms", 1.5, Goal::AT_MOST);
}
