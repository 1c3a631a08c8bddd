// SPDX-License-Identifier: GPL-3.0-or-later
// bench/play_floor.cpp: the floor under a playing-screen picture at 1024 x 768. On a software
// renderer most of a picture's time is filling pixels, and some of that fill cannot go however
// few calls the game makes: the layers that cover the whole window every picture. Each is drawn
// here alone, in the state the game draws it in, repeated and finished with glFinish; its wall
// and CPU time (all threads, the renderer's too) per picture, and per scene family their sum,
// which no change to the cubes, the board or the call count can go below. Beside it, the whole
// picture drawn into a window of one pixel: the work that is not fill (the game's code, the
// driver's vertex stage), which no saving of fill can remove.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "literal/literal_backend.h"
#include "bench.h"
#include "game/game.h"
#include "gfx/draw_buffers.h"
#include "game/game_state.h"
#include "gfx/level_scenes.h"
#include "gfx/meshes.h"
#include "gfx/scene.h"
#include "gfx/textures.h"
#include "render/screen_effects.h"
#include "shell/game_display.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

struct PassTime {
    double wall_ms;
    double cpu_ms;
};

PassTime operator+(PassTime a, PassTime b) { return {a.wall_ms + b.wall_ms, a.cpu_ms + b.cpu_ms}; }

// One pass `repeats` times a run, each finished; ms per pass, the median of the runs.
template <typename Pass>
PassTime time_pass(int repeats, Pass pass) {
    const RunTimes t = median_run_times(repeats, [&pass] {
        pass();
        glFinish();
        stream_picture_done();   // each pass stands for one picture's
    });
    return {t.wall_ms, t.cpu_ms};
}

// The frame the playing screen draws its flat layers in, with nothing tested against depth.
void flat_frame() {
    orthographic_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glNormal3f(0.0f, 0.0f, 1.0f);
}

void set_diffuse_colour(float r, float g, float b, float a) {
    const GLfloat m[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m);
}

// The window's square from (0, 0) to (1, 1), the texture scrolled by s.
void window_quad(float s, float width) {
    const float x0 = 0.5f - 0.5f * width, x1 = 0.5f + 0.5f * width;
    glBegin(GL_QUADS);
    glTexCoord2f(s, 0.0f);
    glVertex2f(x0, 0.0f);
    glTexCoord2f(s, 1.0f);
    glVertex2f(x0, 1.0f);
    glTexCoord2f(s + 1.0f, 1.0f);
    glVertex2f(x1, 1.0f);
    glTexCoord2f(s + 1.0f, 0.0f);
    glVertex2f(x1, 0.0f);
    glEnd();
}

// ---- the passes, each in the state the game's path draws it in -----------------------------
void level_picture_pass() {
    flat_frame();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
    set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
    glTranslatef(0.5f, 0.5f, 0.0f);
    draw_level_picture();
}

// The backdrop bands fill every pixel under the widest band once, blended, untextured.
void backdrop_bands_pass() {
    flat_frame();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    set_diffuse_colour(0.2f, 0.1f, 0.1f, 0.25f);
    window_quad(0.0f, 0.38f * (1.0f + 20.0f * spectrum_peaks[511]));
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void speckle_pass() {
    flat_frame();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[TEXTURE_SLOT_SPECKLE]);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    set_diffuse_colour(0.875f, 0.875f, 0.875f, 0.5f);
    window_quad(0.37f, 1.0f);
    glDisable(GL_BLEND);
}

void cloud_pass() {
    flat_frame();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[TEXTURE_SLOT_CLOUD]);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    set_diffuse_colour(0.5f, 0.3f, 0.2f, 0.8f);
    const int32_t kept_mag = swap_texture_filter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const int32_t kept_min = swap_texture_filter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    window_quad(0.0f, 1.0f);
    swap_texture_filter(GL_TEXTURE_MAG_FILTER, kept_mag);
    swap_texture_filter(GL_TEXTURE_MIN_FILTER, kept_min);
    glDisable(GL_BLEND);
}

// The cloud texture's own change: its generator draws, the noise and the upload. The draws are
// the game's, so the generator is put back afterwards.
void cloud_update_pass() {
    const uint32_t kept = random_state;
    update_cloud_texture();
    random_state = kept;
}

// The level scene's cubes over a cleared depth buffer, in the state the scene stage gives them.
void scene_cubes_pass() {
    flat_frame();
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[scene_texture_slot(screen_time_f)]);
    draw_level_scene();
}

void plain_quad_pass() {
    flat_frame();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    set_diffuse_colour(0.3f, 0.3f, 0.3f, 1.0f);
    window_quad(0.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
}

void feedback_pass() {
    const uint32_t kept = random_state;
    flat_frame();
    draw_screen_feedback();
    random_state = kept;
}

// Heap allocations of one feedback pass on the game's path, after a first pass has settled the
// driver's caches and compiled the feedback shader; -1 where the counter is not available.
double feedback_allocations(int passes) {
    if (!heap_counter_available()) return -1.0;
    feedback_pass();
    glFinish();
    heap_reset_counts();
    heap_set_category(HEAP_OTHER);
    heap_count_on_this_thread(true);
    for (int p = 0; p < passes; ++p) {
        feedback_pass();
        glFinish();
    }
    heap_count_on_this_thread(false);
    const HeapCounts counts = heap_counts();
    uint64_t calls = 0;
    for (int k = 0; k < HEAP_CATEGORY_COUNT; ++k) calls += counts.calls[k];
    return static_cast<double>(calls) / passes;
}

const char* const FAMILY_FIGURE_NAMES[LEVEL_SCENE_COUNT] = {"fractal", "stream",       "ball",  "waves",
                                                            "planes",  "twin_streams", "swirl", "tunnel"};

void report(const char* name, const PassTime& t, bool in_sum) {
    std::printf("  %-30s %8.2f ms %8.2f ms  %s\n", name, t.wall_ms, t.cpu_ms, in_sum ? "" : "(not in the floor)");
}

void figure(const std::string& name, const PassTime& t) {
    bench_figure("floor_ms/" + name, t.wall_ms, "ms");
    bench_figure("floor_cpu_ms/" + name, t.cpu_ms, "ms");
}

}  // namespace

void bench_play_floor(const BenchOptions& options) {
    const int repeats = options.picture_frames * 2;
    std::printf("\n== The floor of a playing-screen picture: its whole-window passes, each alone ==\n");
    std::printf("  %d passes a run, median of %d runs; wall and CPU time (all threads) per picture\n", repeats,
                BENCH_RUNS);
    const uint32_t kept_random = random_state;
    if (screen_state != SCREEN_PLAYING) {
        change_screen(SCREEN_PLAYING);
        new_game();
    }
    const DrawPath kept_path = selected_draw_path();
    select_draw_path(DrawPath::GAME);

    // What every family shares. Twice a picture the depth buffer is cleared (before the scene
    // and before the spectrum's edges); the swap copies the finished picture to the window.
    const PassTime depth_clear = time_pass(repeats, [] { glClear(GL_DEPTH_BUFFER_BIT); });
    const PassTime bands = time_pass(repeats, backdrop_bands_pass);
    const PassTime speckle = time_pass(repeats, speckle_pass);
    const PassTime cloud_update = time_pass(repeats, cloud_update_pass);
    const PassTime cloud = time_pass(repeats, cloud_pass);
    const PassTime swap = time_pass(repeats, [] { glutSwapBuffers(); });
    const PassTime plain = time_pass(repeats, plain_quad_pass);
    const PassTime feedback = time_pass(repeats, feedback_pass);
    std::printf("  %-30s %11s %11s\n", "pass", "wall", "CPU");
    report("depth clear (twice a picture)", depth_clear, true);
    report("backdrop bands", bands, true);
    report("speckle", speckle, true);
    report("cloud texture change", cloud_update, true);
    report("cloud", cloud, true);
    report("buffer swap", swap, true);
    report("untextured window quad", plain, false);
    report("screen feedback (in waves)", feedback, false);
    figure("play/depth_clear", depth_clear);
    figure("play/backdrop_bands", bands);
    figure("play/speckle", speckle);
    figure("play/cloud_update", cloud_update);
    figure("play/cloud", cloud);
    figure("play/swap", swap);
    figure("play/plain_quad", plain);
    figure("play/feedback", feedback);
    const double feedback_heap = feedback_allocations(repeats);
    if (feedback_heap >= 0.0) {
        std::printf("  %-30s %8.1f allocations a pass\n", "screen feedback heap", feedback_heap);
        bench_figure("heap_allocs_per_pass/play_feedback", feedback_heap, "1", 0.0, Goal::AT_MOST);
    }
    const PassTime shared = depth_clear + depth_clear + bands + speckle + cloud_update + cloud + swap;

    // The level picture differs by family: its size decides the filter and the texels read.
    const uint32_t family_levels[LEVEL_SCENE_COUNT] = {1, 5, 10, 15, 20, 25, 30, 35};
    const uint32_t kept_level = level;
    std::printf("  %-30s %11s %11s %11s %11s %11s %11s\n", "family", "picture", "CPU", "floor", "floor CPU",
                "no fill", "no fill CPU");
    for (int f = 0; f < LEVEL_SCENE_COUNT; ++f) {
        level = family_levels[f];
        load_level_image(static_cast<int32_t>(level));
        // One picture of the game's own sets the level picture's filter as the game leaves it.
        render_stage = 0;
        for (int stage = 0; stage < 6; ++stage) game_display();
        glFinish();
        const PassTime picture = time_pass(repeats, level_picture_pass);
        const PassTime floor = shared + picture;
        // The whole picture into a window of one pixel: every call and every vertex as
        // before, next to no fill. What remains is the work that does not shrink with the window.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, 1, 1);
        const PassTime no_fill = time_pass(repeats, [] {
            render_stage = 0;
            for (int stage = 0; stage < 6; ++stage) game_display();
        });
        // The scene's cubes alone, as the scene stage draws them, with and without their fill.
        const PassTime cubes_no_fill = time_pass(repeats, scene_cubes_pass);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        const PassTime cubes = time_pass(repeats, scene_cubes_pass);
        std::printf("  %-30s %8.2f ms %8.2f ms %8.2f ms %8.2f ms %8.2f ms %8.2f ms\n", FAMILY_FIGURE_NAMES[f],
                    picture.wall_ms, picture.cpu_ms, floor.wall_ms, floor.cpu_ms, no_fill.wall_ms, no_fill.cpu_ms);
        std::printf("  %-30s %8s    %8s    %8s    %8s    %8.2f ms %8.2f ms   scene cubes %.2f ms, %.2f ms CPU\n", "",
                    "", "", "", "", cubes_no_fill.wall_ms, cubes_no_fill.cpu_ms, cubes.wall_ms, cubes.cpu_ms);
        figure(std::string("play_") + FAMILY_FIGURE_NAMES[f] + "/scene_cubes", cubes);
        figure(std::string("play_") + FAMILY_FIGURE_NAMES[f] + "/scene_cubes_without_fill", cubes_no_fill);
        figure(std::string("play_") + FAMILY_FIGURE_NAMES[f] + "/level_picture", picture);
        figure(std::string("play_") + FAMILY_FIGURE_NAMES[f], floor);
        figure(std::string("play_") + FAMILY_FIGURE_NAMES[f] + "/without_fill", no_fill);
    }
    level = kept_level;
    load_level_image(static_cast<int32_t>(level));
    select_draw_path(kept_path);
    random_state = kept_random;
}
