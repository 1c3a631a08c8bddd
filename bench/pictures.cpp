// SPDX-License-Identifier: GPL-3.0-or-later
// bench/pictures.cpp: milliseconds per complete picture at 1024 x 768: the intro, the menu, the
// score table, and the playing screen in every level-scene family, in falling, ball and driller play.
// Each screen's own display callback draws, on a clock the benchmark advances; the time of a
// picture runs from its first call to glFinish after the buffer swap.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/score_rain.h"
#include "literal/literal_backend.h"
#include "audio/game_audio.h"
#include "bench.h"
#include "frontend/menu.h"
#include "frontend/score_screen.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "gfx/intro.h"
#include "gfx/level_scenes.h"
#include "gfx/meshes.h"
#include "gfx/textures.h"
#include "shell/game_display.h"
#include "base/screen_state.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr double TARGET_MS = 1000.0 / 60.0;

uint32_t picture_clock_ms = 100;
uint32_t picture_clock() { return picture_clock_ms; }

// Screens that draw their whole picture in one call advance 16 ms a picture; the playing
// screen's six stages advance 3 ms each (18 ms a picture), so the game runs a few steps per call
// as it does in the program.
void draw_whole_screen(void (*display)()) {
    picture_clock_ms += 16;
    display();
}

void draw_playing_picture() {
    render_stage = 0;
    for (int stage = 0; stage < 6; ++stage) {
        picture_clock_ms += 3;
        game_display();
    }
}

struct PictureTime {
    double wall_ms;      // per picture, median of the runs
    double cpu_ms;       // CPU time of every thread (the renderer's too) per picture, median of the runs
    double literal_ms;       // the same picture by the literal path
    double literal_cpu_ms;
};

// Where a playing-screen picture's time goes: each stage finished on its own (one run).
void stage_times(int frames, double out_ms[6]) {
    for (int k = 0; k < 6; ++k) out_ms[k] = 0.0;
    for (int f = 0; f < frames; ++f) {
        render_stage = 0;
        for (int stage = 0; stage < 6; ++stage) {
            picture_clock_ms += 3;
            const double start = now_seconds();
            game_display();
            glFinish();
            out_ms[stage] += (now_seconds() - start) * 1e3 / frames;
        }
    }
}

// K pictures a run; ms per picture of each run; the median of the runs.
template <typename Draw>
PictureTime time_pictures(int frames, Draw draw) {
    const RunTimes t = median_run_times(frames, [&draw] {
        draw();
        glFinish();
    });
    return {t.wall_ms, t.cpu_ms, 0.0, 0.0};
}

// The same picture by the batched and by the literal cube path (every vertex in immediate
// mode, one cube at a time, as the renderers first did).
template <typename Draw>
PictureTime time_both_paths(int frames, Draw draw) {
    const DrawPath saved = selected_draw_path();
    select_draw_path(DrawPath::GAME);
    PictureTime fast = time_pictures(frames, draw);
    select_draw_path(DrawPath::LITERAL);
    const PictureTime literal = time_pictures(frames, draw);
    fast.literal_ms = literal.wall_ms;
    fast.literal_cpu_ms = literal.cpu_ms;
    select_draw_path(saved);
    return fast;
}

// Allocations a picture on the game's path, the buffer swap's own (the window system's) left out:
// all of them, the program's own, and the libraries that made the rest.
struct PictureAllocations {
    double all = -1.0;
    double own = -1.0;
    HeapCounts counts{};
};

template <typename Draw>
PictureAllocations allocations_per_picture(int frames, Draw draw) {
    PictureAllocations result;
    if (!heap_counter_available()) return result;
    const DrawPath saved = selected_draw_path();
    select_draw_path(DrawPath::GAME);
    draw();   // settles caches first
    glFinish();
    heap_reset_counts();
    heap_set_category(HEAP_OTHER);
    heap_trace_origins(true);
    heap_count_on_this_thread(true);
    for (int f = 0; f < frames; ++f) {
        draw();
        glFinish();
    }
    heap_count_on_this_thread(false);
    heap_trace_origins(false);
    select_draw_path(saved);
    result.counts = heap_counts();
    uint64_t calls = 0;
    uint64_t own = 0;
    for (int k = 0; k < HEAP_CATEGORY_COUNT; ++k) {
        if (k == HEAP_BUFFER_SWAP) continue;
        calls += result.counts.calls[k];
        own += result.counts.own_calls[k];
    }
    result.all = static_cast<double>(calls) / frames;
    result.own = static_cast<double>(own) / frames;
    return result;
}

// The allocation figures of one screen, and in the report which libraries made them.
void allocation_figures(const std::string& screen, const PictureAllocations& a, int frames) {
    bench_figure("heap_allocs_per_picture/" + screen, a.all, "1", 0.0, Goal::AT_MOST);
    bench_figure("heap_allocs_per_picture_own_code/" + screen, a.own, "1", 0.0, Goal::AT_MOST);
    if (a.all < 0.0) return;
    std::printf("    %s: %.1f allocations a picture, the program's own %.1f", screen.c_str(), a.all, a.own);
    for (int k = 0; k < HeapCounts::HEAP_LIBRARY_SLOTS; ++k) {
        if (a.counts.library[k] == nullptr || a.counts.library_calls[k] == 0) continue;
        std::printf(", %s %.1f", a.counts.library[k], static_cast<double>(a.counts.library_calls[k]) / frames);
    }
    std::printf(" (swap left out)\n");
}

// The figures of one screen for --tsv: pictures a second and ms a picture (wall and CPU).
void screen_figures(const std::string& screen, const PictureTime& t) {
    bench_figure("pictures_per_s/" + screen, 1000.0 / t.wall_ms, "1/s", 60.0, Goal::AT_LEAST);
    bench_figure("ms_per_picture/" + screen, t.wall_ms, "ms", TARGET_MS, Goal::AT_MOST);
    bench_figure("cpu_ms_per_picture/" + screen, t.cpu_ms, "ms");
    bench_figure("literal_ms_per_picture/" + screen, t.literal_ms, "ms");
}

void print_row(const char* name, PictureTime t, bool playing, uint32_t cubes) {
    char cube_text[32] = "";
    if (cubes != 0) std::snprintf(cube_text, sizeof cube_text, "%6u", cubes);
    char literal_text[64];
    std::snprintf(literal_text, sizeof literal_text, "%8.2f ms %5.2fx %8.2f ms %5.2fx", t.literal_ms,
                  t.literal_ms / t.wall_ms, t.literal_cpu_ms, t.literal_cpu_ms / t.cpu_ms);
    std::printf("  %-34s %8.2f ms %7.1f/s %8.2f ms  %6s  %-4s %s\n", name, t.wall_ms, 1000.0 / t.wall_ms, t.cpu_ms,
                cube_text, playing ? (t.wall_ms <= TARGET_MS ? "met" : "OVER") : "", literal_text);
}

// A stack of nine rows with some holes and special blocks, the same in every scene.
void lay_stack() {
    std::memset(board, 0, sizeof board);
    std::memset(cell_fade, 0, sizeof cell_fade);
    for (int32_t r = 0; r < 9; ++r) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) {
            if ((r * 7 + c * 3) % 10 == 0) continue;
            board[r][c] = 1 + (r * 3 + c) % 7;
        }
    }
    board[2][3] = CELL_BURST;
    board[5][6] = CELL_SHOTS;
    board[7][1] = CELL_PLAIN_SPECIAL;
}

// Brings the game to the level and mode and lets it settle: the board turned over in ball
// play, the driller landed on the stack in driller play.
bool enter_play(uint32_t at_level, int32_t mode) {
    screen_state = SCREEN_PLAYING;
    change_screen(SCREEN_PLAYING);
    level = at_level;
    load_level_image(static_cast<int32_t>(at_level));
    lay_stack();
    play_mode = MODE_FALLING;
    board_flip = 0;
    end_fade.store(0);
    level_freeze = 0;
    if (mode == MODE_BALL) special_request = 1;
    if (mode == MODE_DRILLER) driller_request = 1;
    for (int s = 0; s < 3000; ++s) {
        game_tick();
        std::memset(action_flags, 0, sizeof action_flags);
        if (mode == MODE_BALL && play_mode == MODE_BALL && board_flip == FLIP_TURNED) break;
    }
    return play_mode == mode && screen_state == SCREEN_PLAYING;
}

const char* const SCENE_NAMES[LEVEL_SCENE_COUNT] = {"fractal", "stream",       "ball",  "waves",
                                                    "planes",  "twin streams", "swirl", "tunnel"};
const char* const SCENE_FIGURE_NAMES[LEVEL_SCENE_COUNT] = {"fractal", "stream",       "ball",  "waves",
                                                           "planes",  "twin_streams", "swirl", "tunnel"};

// The benchmark draws by calling the screens itself, never from GLUT's loop.
void no_display() {}

}  // namespace

bool bench_open_graphics() {
    char program_name[] = "k3_bench";
    char* glut_argv[] = {program_name, nullptr};
    int glut_argc = 1;
    glutInit(&glut_argc, glut_argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WIDTH, HEIGHT);
    glutCreateWindow("kolvane 3000 benchmark");
    glutDisplayFunc(no_display);   // freeglut wants one before it handles any event
    for (int i = 0; i < 10; ++i) glutMainLoopEvent();
    glViewport(0, 0, WIDTH, HEIGHT);
    settings.window_width = WIDTH;
    settings.window_height = HEIGHT;
    seed_piece_rain();
    setup_graphics();
    load_level_image_hook = load_level_image;
    elapsed_time_source = picture_clock;
    return true;
}

void bench_pictures(const BenchOptions& options) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::printf("\n== Complete pictures at %d x %d (renderer: %s) ==\n", viewport[2], viewport[3],
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("  %d pictures a run, median of %d runs; playing-screen target %.2f ms (60/s)\n",
                options.picture_frames, BENCH_RUNS, TARGET_MS);
    std::printf("  first the batched cube path (the game's), then the literal path: every vertex in immediate\n"
                "  mode, one cube at a time; ratio = literal / batched, for the wall time and for the CPU time\n"
                "  CPU/picture: CPU time of all threads (llvmpipe's too), less sensitive to the machine's load\n");
    std::printf("  %-34s %11s %9s %11s  %6s  %-4s %11s %6s %11s %6s\n", "screen", "per picture", "pictures",
                "CPU/picture", "cubes", "", "literal", "ratio", "lit. CPU", "ratio");

    const int frames = options.picture_frames;
    const struct {
        const char* name;
        const char* figure;
        int32_t screen;
        void (*display)();
    } screens[] = {
        {"intro", "intro", SCREEN_INTRO, intro_display},
        {"menu", "menu", SCREEN_MENU, menu_display},
        {"score table", "score_table", SCREEN_SCORES, scores_display},
    };
    for (const auto& screen : screens) {
        change_screen(screen.screen);
        if (screen.screen == SCREEN_INTRO) {
            intro_phase = 0;
            intro_counter = 4000;   // the logo at full brightness with both lines of text
        }
        static void (*display)() = nullptr;
        display = screen.display;
        const PictureTime t = time_both_paths(frames, [] { draw_whole_screen(display); });
        print_row(screen.name, t, false, 0);
        screen_figures(screen.figure, t);
        allocation_figures(screen.figure, allocations_per_picture(frames, [] { draw_whole_screen(display); }), frames);
    }

    if (options.front_end_only) return;
    stop_intro_music();
    level_count = 80;
    change_screen(SCREEN_PLAYING);
    new_game();
    // The first level of each band; 35 and above is the tunnel.
    const uint32_t family_levels[LEVEL_SCENE_COUNT] = {1, 5, 10, 15, 20, 25, 30, 35};
    double worst = 0.0;
    const char* worst_name = "";
    static double stage_ms[3][LEVEL_SCENE_COUNT][6];
    // The smallest ratio to the literal path over the three modes, per family: wall and CPU.
    double least_ratio[LEVEL_SCENE_COUNT][2];
    for (auto& r : least_ratio) r[0] = r[1] = 1e9;
    PictureAllocations most_allocations;   // the family with the most; the own figure the most of any
    double most_own = 0.0;
    char name[64];
    const char* const MODE_NAMES[3] = {"falling", "ball", "driller"};
    for (int32_t mode : {MODE_FALLING, MODE_BALL, MODE_DRILLER}) {
        for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) {
            const uint32_t at_level = family_levels[f];
            const bool settled = enter_play(at_level, mode);
            const PictureTime t = time_both_paths(frames, draw_playing_picture);
            const double ms = t.wall_ms;
            stage_times(frames, stage_ms[mode][f]);
            const bool kept = play_mode == mode;
            std::snprintf(name, sizeof name, "%s play, level %u %s%s%s", MODE_NAMES[mode],
                          at_level, SCENE_NAMES[level_scene_for(at_level)],
                          drawn_level_scene == level_scene_for(at_level) ? "" : " (other scene!)",
                          settled && kept ? "" : " (mode lost)");
            print_row(name, t, true, scene_cube_count);
            std::string figure = std::string("play_") + SCENE_FIGURE_NAMES[f] + "_" + MODE_NAMES[mode];
            screen_figures(figure, t);
            least_ratio[f][0] = std::min(least_ratio[f][0], t.literal_ms / t.wall_ms);
            least_ratio[f][1] = std::min(least_ratio[f][1], t.literal_cpu_ms / t.cpu_ms);
            const PictureAllocations allocations = allocations_per_picture(frames, draw_playing_picture);
            if (allocations.all > most_allocations.all) most_allocations = allocations;
            most_own = std::max(most_own, allocations.own);
            if (ms > worst) {
                worst = ms;
                worst_name = SCENE_NAMES[level_scene_for(at_level)];
            }
        }
    }
    for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) {
        bench_figure(std::string("ratio_to_literal/play_") + SCENE_FIGURE_NAMES[f] + "/wall", least_ratio[f][0], "x",
                     3.0, Goal::AT_LEAST);
        bench_figure(std::string("ratio_to_literal/play_") + SCENE_FIGURE_NAMES[f] + "/cpu", least_ratio[f][1], "x",
                     3.0, Goal::AT_LEAST);
    }
    if (most_allocations.all >= 0.0) most_allocations.own = most_own;
    allocation_figures("play", most_allocations, frames);
    std::printf("  where a playing-screen picture goes, ms per stage (each stage finished alone, one run):\n"
                "  %-22s %8s %8s %8s %8s %8s %8s\n", "", "0 scene", "1 board", "2 pop-ups", "3 HUD", "4 interf.",
                "5 effects");
    for (int m = 0; m < 3; ++m) {
        for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) {
            std::snprintf(name, sizeof name, "%s %s", MODE_NAMES[m], SCENE_NAMES[f]);
            const double* st = stage_ms[m][f];
            std::printf("  %-22s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n", name, st[0], st[1], st[2], st[3], st[4],
                        st[5]);
        }
    }
    std::printf("  slowest playing screen: %.2f ms (%s); 60 pictures a second %s in every family\n", worst,
                worst_name, worst <= TARGET_MS ? "reached" : "NOT reached");
}
