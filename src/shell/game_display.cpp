// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/game_display.cpp: the frame driver of the playing screen. Every call runs the game
// one step per millisecond of screen time that has passed, then draws one sixth of the picture;
// the sixth stage swaps the buffers. Spreading the picture keeps each call short, so the steps
// come in small batches between the stages.
#include "shell/game_display.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>

#include "audio/game_audio.h"
#include "game/game.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/material.h"
#include "gfx/scene.h"
#include "gfx/textures.h"
#include "render/board_renderer.h"
#include "render/flash_limits.h"
#include "render/hud.h"
#include "render/overlays.h"
#include "render/screen_effects.h"
#include "base/flash_settings.h"
#include "base/random.h"
#include "base/screen_state.h"
#include "shell/replay_core.h"

namespace {

constexpr uint32_t NO_PRESS_TIME = 2147483647u;
constexpr uint32_t CHORD_WINDOW_MS = 500;
constexpr uint32_t JOYSTICK_POLL_STEPS = 36;

// Drop and Special pressed within half a second of each other ask for a hard drop. Only key
// presses count: joystick polls happen inside the step loop, after this check.
void check_hard_drop_chord() {
    const uint32_t now = screen_time;
    if (hard_drop_chord_due(now)) {
        hard_drop_request = 1;
        last_special_time = NO_PRESS_TIME;
        last_drop_time = NO_PRESS_TIME;
    }
    if (action_flags[ACTION_SPECIAL]) last_special_time = now;
    if (action_flags[ACTION_DROP]) last_drop_time = now;
}

bool on_game_screen() { return screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED; }

// Stage 0: the level picture over the whole screen, the scene, and the two breathing logos.
void draw_background_stage() {
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(level_image.texture));
    set_diffuse_material(1.0f, 1.0f, 1.0f, 1.0f);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);   // lit like the board: facing the viewer
    draw_level_picture();

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    draw_scene();

    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    set_diffuse_material(1.0f, 1.0f, 1.0f, 1.0f);
    const double T = screen_time_f;
    for (int F = 1; F <= 2; ++F) {
        const ImageTexture& logo = intro_images[F - 1];
        if (logo.height == 0 || logo.tex_width == 0 || logo.tex_height == 0) continue;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(logo.texture));
        const double aspect = static_cast<double>(logo.width) / static_cast<double>(logo.height);
        for (int j = 0; j < 5; ++j) {
            const double p = 0.2 * F * j;
            glLoadIdentity();
            glTranslatef(static_cast<float>(0.2125 - 0.09 * F), static_cast<float>(0.09 - 0.02 * F), 0.0f);
            glScalef(static_cast<float>(0.05 * F * aspect - 0.025 * std::fabs(std::sin(0.000123 * T + p))),
                     static_cast<float>(0.05 * F - 0.0125 * std::fabs(std::cos(0.00023 * T + p))), 1.0f);
            draw_picture_quad(logo);
        }
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// While no effect runs, the screen feedback still comes in waves: twice in each period of
// about 209 s of screen time, near the peaks of sin(0.00003 T).
bool feedback_wave_passes() {
    const double T = screen_time_f;
    const double n = static_cast<double>(next_random()) + 5000.0;
    const double s = std::sin(0.00003 * T);
    const double swell = 49.0 * s * s;
    const double threshold = std::pow(static_cast<double>(1.1f), 70.0 * std::sin(0.001 * T)) + swell * swell * swell;
    return n < threshold;
}

void draw_stage(int32_t stage) {
    switch (stage) {
    case 0: draw_background_stage(); break;
    case 1:
        draw_board();
        if (board_flip != 0) draw_turn_over_veil();
        break;
    case 2: draw_score_particles(); break;
    case 3:
        if (board_flip != 0) draw_flip_flash();
        draw_hud();
        break;
    case 4: draw_interference(); break;
    default:
        if (flash_settings.reduced_flash) {
            draw_screen_feedback_faded(effect_timer != 0 || feedback_wave_passes());
        } else if (effect_timer != 0 || feedback_wave_passes()) {
            draw_screen_feedback();
        }
        if (screen_state != SCREEN_PLAYING) draw_pause_overlay();
        if (end_fade.load() != 0) draw_game_over_overlay();
        if (level_freeze > 0) draw_level_change_noise();
        glutSwapBuffers();
        stream_picture_done();
        break;
    }
}

}  // namespace

bool hard_drop_chord_due(uint32_t now) {
    return now - last_special_time < CHORD_WINDOW_MS && now - last_drop_time < CHORD_WINDOW_MS;
}

// Returns false when the steps left the game screen (the drawing is then skipped).
bool run_game_steps() {
    if (screen_time == prev_screen_time) return true;
    const uint32_t steps = screen_time - prev_screen_time;
    for (uint32_t i = 0; i < steps; ++i) {
        if (joy_poll_steps + 1 > JOYSTICK_POLL_STEPS - 1) {
            joy_poll_steps = 0;
            replay_pad_poll(i);   // the pads' poll, noted by the recorder or taken from a replay
            if (!on_game_screen()) return false;
        } else {
            ++joy_poll_steps;
        }
        if (screen_state == SCREEN_PLAYING) {
            game_tick();
            replay_after_tick(i);
        }
        for (int a = 0; a < ACTION_COUNT; ++a) action_flags[a] = 0;
        if (!on_game_screen()) return false;
    }
    return true;
}

bool run_game_call() {
    const uint32_t steps = screen_time - prev_screen_time;
    replay_call_begins();
    check_hard_drop_chord();
    replay_chord_checked();
    const bool still_playing = run_game_steps();
    replay_call_ends(steps);
    return still_playing;
}

void draw_game_stage() {
    orthographic_view();
    draw_stage(render_stage);
    render_stage = (render_stage >= 5) ? 0 : render_stage + 1;
}

void game_display() {
    if (!on_game_screen()) return;
    if (render_stage == 0) glClear(GL_DEPTH_BUFFER_BIT);
    update_screen_clock();
    keep_music_playing(music_stream, music_channel);
    if (!run_game_call()) return;
    draw_game_stage();
}
