// SPDX-License-Identifier: GPL-3.0-or-later
// bench/bench.h: what the pieces of the benchmark program share: the clock, medians, the
// options of the run and the heap counter.
#pragma once
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Every figure is the median of this many runs.
constexpr int BENCH_RUNS = 5;

struct BenchOptions {
    std::string data_dir;        // where Data/ is; the program works from there
    std::string program_dir;     // where k3_bench, kolvane3000 and assetgen were built
    int picture_frames = 10;     // complete pictures per run and screen
    int step_count = 200000;     // game steps per run of ordinary play
    int game_seconds = 300;      // length of the scripted game
    int ms_per_display = 16;     // screen clock advance per display call in the scripted game
    bool run_steps = true;
    bool run_pictures = true;
    bool front_end_only = false; // --only=menus: the pictures of the intro, menu and score table alone
    bool run_mixer = true;
    bool run_latency = true;
    bool run_startup = true;
    bool run_heap = true;
    bool run_floor = true;       // the playing screen's whole-window passes alone (play_floor.cpp)
    bool run_assetgen = true;
    bool run_replay = true;      // a 30-minute game's replay: file size and verify time
    bool tsv = false;            // --tsv: the figures as tab-separated lines on stdout, the report on stderr
};

// ---- figures for scripts (--tsv) -------------------------------------------------------------
// Every section states its headline figures here as well as in its report. A figure with a
// target is "met" or "over"; one without (target NaN) is printed with "-" in both columns.
enum class Goal { AT_MOST, AT_LEAST, NONE };
// `name` like "pictures_per_s/menu"; `unit` like "ms", "1/s", "x", "1".
void bench_figure(const std::string& name, double value, const char* unit, double target, Goal goal);
inline void bench_figure(const std::string& name, double value, const char* unit) {
    bench_figure(name, value, unit, 0.0, Goal::NONE);
}

inline double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Median of the values (the list is reordered). 0 for an empty list.
double median_of(std::vector<double> values);

// CPU time of every thread of the process (the software renderer's too), seconds.
inline double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct RunTimes {
    double wall_ms;
    double cpu_ms;
};

// `step` once to settle caches, then `repeats` times in each of BENCH_RUNS runs: ms a step, wall
// and CPU time, the median of the runs. The step finishes its own drawing (glFinish).
template <typename Step>
RunTimes median_run_times(int repeats, Step step) {
    step();
    std::vector<double> walls, cpus;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        const double start = now_seconds();
        const double cpu_start = process_cpu_seconds();
        for (int k = 0; k < repeats; ++k) step();
        walls.push_back((now_seconds() - start) * 1e3 / repeats);
        cpus.push_back((process_cpu_seconds() - cpu_start) * 1e3 / repeats);
    }
    return {median_of(walls), median_of(cpus)};
}

// ---- the heap counter (heap_counter.cpp) ---------------------------------------------------
// Allocations are counted only on a thread that switched counting on, each against the
// category set at the time.
// The loads first; everything after HEAP_SAMPLE_SET counts as "other" and only says where.
enum HeapCategory : int32_t {
    HEAP_OTHER = 0, HEAP_LEVEL_PICTURE, HEAP_SAMPLE_SET,
    HEAP_GAME_START, HEAP_MIXER, HEAP_SOUND_REQUEST, HEAP_BUFFER_SWAP,
    HEAP_STAGE_0,   // then a category per picture stage
    HEAP_CATEGORY_COUNT = HEAP_STAGE_0 + 6
};
struct HeapCounts {
    uint64_t calls[HEAP_CATEGORY_COUNT];
    uint64_t bytes[HEAP_CATEGORY_COUNT];
    // With origins traced: the calls whose nearest caller outside the C and C++ run-time is the
    // program itself, and the others by the library that made them (the OpenGL driver, the
    // window system...), at most HEAP_LIBRARY_SLOTS of them, the rest in the last slot.
    uint64_t own_calls[HEAP_CATEGORY_COUNT];
    static constexpr int HEAP_LIBRARY_SLOTS = 8;
    const char* library[HEAP_LIBRARY_SLOTS];
    uint64_t library_calls[HEAP_LIBRARY_SLOTS];
};
// Whether malloc itself is counted (false in a sanitizer build, where the sanitizer owns it).
bool heap_counter_available();
void heap_count_on_this_thread(bool on);
void heap_set_category(HeapCategory category);
HeapCategory heap_category();
HeapCounts heap_counts();
void heap_reset_counts();
// Walks the stack of every counted allocation to tell the program's own from a library's
// (slow: only for the sections that report where allocations come from).
void heap_trace_origins(bool on);

// ---- the sections, in the order the run prints them ----------------------------------------
void bench_game_steps(const BenchOptions& options);
void bench_replay(const BenchOptions& options);
void bench_mixer(const BenchOptions& options);
// Through a private PulseAudio server (skipped when it is not installed).
void bench_audio_latency(const BenchOptions& options);
// Creates the window and loads everything the pictures need; returns false when it cannot.
bool bench_open_graphics();
void bench_pictures(const BenchOptions& options);
void bench_frontend_floor(const BenchOptions& options);
void bench_cube_paths(const BenchOptions& options);
void bench_play_floor(const BenchOptions& options);
void bench_scripted_game(const BenchOptions& options);
void bench_startup(const BenchOptions& options);
void bench_assetgen(const BenchOptions& options);

// The simple player of the scripted game and the step benchmark (scripted_game.cpp): sets the
// action flags for the coming step from the board, the piece and the seeded input roll.
void player_reset(uint32_t seed);
void player_press();
