// SPDX-License-Identifier: GPL-3.0-or-later
// bench/frontend_floor.cpp: the floor of the intro, menu and score-table pictures: what each of
// their large passes costs alone on the game's path, and the sum. Each layer is timed as the
// screen drawn with that layer alone, less the screen drawn with none (clear, clock and buffer
// swap, reported as `base`); the sum is what the screen cannot go below while it keeps all of
// them.
#include <GL/freeglut.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "literal/literal_backend.h"
#include "bench.h"
#include "frontend/menu.h"
#include "frontend/score_screen.h"
#include "gfx/intro.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "base/screen_state.h"

namespace {

struct Cost {
    double wall_ms, cpu_ms;
};

// Milliseconds a picture with only `layers` drawn: the median of the runs, wall and CPU time of
// every thread. The clock advances 16 ms a picture as in the pictures section.
Cost picture_cost(void (*display)(), uint32_t layers, int frames) {
    drawn_picture_layers = layers;
    const RunTimes t = median_run_times(frames, [display] {
        display();
        glFinish();
    });
    drawn_picture_layers = ALL_PICTURE_LAYERS;
    return {t.wall_ms, t.cpu_ms};
}

struct Layer {
    const char* name;
    PictureLayer bit;
};

// The screens' clock during this section: it moves only when a picture is drawn.
uint32_t floor_clock_ms = 200000;
uint32_t floor_clock() { return floor_clock_ms; }

}  // namespace

void bench_frontend_floor(const BenchOptions& options) {
    uint32_t (*const kept_clock)() = elapsed_time_source;
    elapsed_time_source = floor_clock;
    const int frames = options.picture_frames;
    const Layer intro_layers[] = {{"picture", LAYER_INTRO_PICTURE}, {"texts", LAYER_TEXTS}};
    const Layer menu_layers[] = {{"tiles", LAYER_TILES}, {"sprites", LAYER_SPRITES}, {"title", LAYER_TITLE},
                                 {"veil", LAYER_VEIL},   {"texts", LAYER_TEXTS}};
    const Layer score_layers[] = {{"corridor", LAYER_CORRIDOR}, {"rain", LAYER_RAIN},   {"veil", LAYER_VEIL},
                                  {"panel", LAYER_PANEL},       {"texts", LAYER_TEXTS}, {"tint", LAYER_TINT}};
    const struct {
        const char* figure;
        int32_t screen;
        void (*display)();
        const Layer* layers;
        int count;
    } screens[] = {
        {"intro", SCREEN_INTRO, intro_display, intro_layers, 2},
        {"menu", SCREEN_MENU, menu_display, menu_layers, 5},
        {"score_table", SCREEN_SCORES, scores_display, score_layers, 6},
    };
    std::printf("\n== The floor of the front-end pictures: each large pass alone, game's path ==\n"
                "  ms a picture with the layer alone less the picture with none (base: clear, swap)\n");
    const DrawPath kept_path = selected_draw_path();
    select_draw_path(DrawPath::GAME);
    for (const auto& screen : screens) {
        change_screen(screen.screen);
        static void (*display)() = nullptr;
        display = screen.display;
        auto draw = [] {
            if (display == intro_display) {
                intro_phase = 0;
                intro_counter = 4000;   // the logo at full brightness with both lines of text, held
            }
            floor_clock_ms += 16;
            display();
        };
        const Cost base = picture_cost(draw, 0, frames);
        const std::string prefix = std::string("floor_ms/") + screen.figure;
        const std::string cpu_prefix = std::string("floor_cpu_ms/") + screen.figure;
        bench_figure(prefix + "/base", base.wall_ms, "ms");
        bench_figure(cpu_prefix + "/base", base.cpu_ms, "ms");
        std::printf("  %-12s %-9s %7.2f ms wall %7.2f ms CPU\n", screen.figure, "base", base.wall_ms, base.cpu_ms);
        Cost sum = base;
        for (int n = 0; n < screen.count; ++n) {
            const Layer& layer = screen.layers[n];
            const Cost with = picture_cost(draw, layer.bit, frames);
            const Cost alone = {with.wall_ms - base.wall_ms, with.cpu_ms - base.cpu_ms};
            sum.wall_ms += alone.wall_ms;
            sum.cpu_ms += alone.cpu_ms;
            bench_figure(prefix + "/" + layer.name, alone.wall_ms, "ms");
            bench_figure(cpu_prefix + "/" + layer.name, alone.cpu_ms, "ms");
            std::printf("  %-12s %-9s %7.2f ms wall %7.2f ms CPU\n", "", layer.name, alone.wall_ms, alone.cpu_ms);
        }
        bench_figure(prefix, sum.wall_ms, "ms");
        bench_figure(cpu_prefix, sum.cpu_ms, "ms");
        std::printf("  %-12s %-9s %7.2f ms wall %7.2f ms CPU\n", "", "sum", sum.wall_ms, sum.cpu_ms);
    }
    select_draw_path(kept_path);
    elapsed_time_source = kept_clock;
}
