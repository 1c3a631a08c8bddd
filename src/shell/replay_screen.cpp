// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/replay_screen.cpp: the replay screen: the recorded game played through the frame
// driver's own steps and stages, paced by the watcher's clock at 1x, 2x, 4x or 8x, with a pause.
// The renderers draw from the live generator; the player sets the core's draws from the file.
#include "shell/replay_screen.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/game_audio.h"
#include "base/replay_file.h"
#include "base/replay_store.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "frontend/score_screen.h"
#include "game/game_state.h"
#include "render/replay_mark.h"
#include "shell/game_display.h"
#include "shell/pads.h"
#include "shell/replay_core.h"
#include "shell/screens.h"

namespace {

constexpr unsigned char KEY_ESCAPE = 27;
constexpr uint32_t LONGEST_CATCH_UP_MS = 250;   // after a stall the replay goes on, not races

ReplayData watched;
bool back_to_scores = false;
int32_t speed = 1;
bool held = false;
bool ended = false;
uint32_t watch_clock = 0;
uint32_t last_elapsed = 0;
const char* message = nullptr;
const char* message2 = nullptr;
unsigned int pad_buttons_before = 0;
int pad_x_before = 0;

void silence_game() {
    if (channel_playing(music_channel)) close_game_music();
    if (channel_playing(powerbar_channel)) set_channel_loop_mode(powerbar_channel, 1);
    set_effect_unit(lowpass_unit, false);
    set_effect_unit(static_unit, false);
}

void leave_watching() {
    silence_game();
    end_replay();
    if (!back_to_scores) std::exit(0);
    change_screen(SCREEN_SCORES);
}

void change_speed(bool faster) {
    if (faster && speed < 8) speed *= 2;
    if (!faster && speed > 1) speed /= 2;
}

void stop_with(ReplayProgress progress) {
    ended = true;
    if (progress == REPLAY_FINISHED) {
        message = "END OF THE REPLAY";
        message2 = "ESCAPE: BACK";
    } else {
        message = "THIS REPLAY DOES NOT";
        message2 = "MATCH THIS BUILD";
        std::fprintf(stderr, "kolvane3000: the replay stopped: %s\n", replay_failure().c_str());
    }
    silence_game();
}

void watch_display() {
    if (render_stage == 0) glClear(GL_DEPTH_BUFFER_BIT);
    const uint32_t now = elapsed_time_source();
    uint32_t passed = now - last_elapsed;
    last_elapsed = now;
    if (passed > LONGEST_CATCH_UP_MS) passed = LONGEST_CATCH_UP_MS;
    if (!ended) {
        if (!held) watch_clock += passed * static_cast<uint32_t>(speed);
        keep_music_playing(music_stream, music_channel);
        run_replay_until(watch_clock);
        if (replay_progress() != REPLAY_GOING) stop_with(replay_progress());
    }
    // The stages draw the game screen as it was; once the game has left it, its last picture.
    if (screen_state != SCREEN_PLAYING && screen_state != SCREEN_PAUSED) screen_state = SCREEN_PLAYING;
    if (render_stage == 5) draw_replay_mark(speed, held, message, message2);
    draw_game_stage();
}

void watch_keyboard(unsigned char key, int, int) {
    if (key == KEY_ESCAPE) {
        leave_watching();
        return;
    }
    if (key == ' ' || key == 'p' || key == 'P') held = !held;
    if (key == '1' || key == '2' || key == '4' || key == '8') speed = key - '0';
    if (key == '+') change_speed(true);
    if (key == '-') change_speed(false);
}

void watch_special(int key, int, int) {
    if (key == GLUT_KEY_RIGHT || key == GLUT_KEY_UP) change_speed(true);
    if (key == GLUT_KEY_LEFT || key == GLUT_KEY_DOWN) change_speed(false);
}

// Pad: the first button pauses, the second goes back; right and left change the speed.
void watch_pad(unsigned int buttons, int x, int, int) {
    const unsigned int pressed = buttons & ~pad_buttons_before;
    pad_buttons_before = buttons;
    if (pressed & 1u) held = !held;
    if (pressed & 2u) {
        leave_watching();
        return;
    }
    if (x > 500 && pad_x_before <= 500) change_speed(true);
    if (x < -500 && pad_x_before >= -500) change_speed(false);
    pad_x_before = x;
}

void install_watch_callbacks() {
    show_screen(watch_display);   // paced like every screen
    glutKeyboardFunc(watch_keyboard);
    glutKeyboardUpFunc(nullptr);
    glutSpecialUpFunc(nullptr);
    glutSpecialFunc(watch_special);
    set_pad_callback(watch_pad);
}

bool start_watching(const std::string& path, bool from_scores) {
    std::string error;
    if (!load_replay_file(path, &watched, &error)) {
        std::fprintf(stderr, "kolvane3000: cannot use the replay %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!begin_replay(watched, &error)) {
        std::fprintf(stderr, "kolvane3000: cannot show the replay %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    back_to_scores = from_scores;
    speed = 1;
    held = false;
    ended = false;
    message = nullptr;
    message2 = nullptr;
    watch_clock = 0;
    last_elapsed = elapsed_time_source();
    pad_buttons_before = ~0u;   // a button still held from the table does nothing
    pad_x_before = 0;
    install_watch_callbacks();
    return true;
}

bool watch_from_scores(int32_t slot) {
    const bool last = slot == REPLAY_LAST;
    if (!last && (slot < 0 || slot >= SCORE_TABLE_SIZE)) return false;
    const std::string path = find_replay_slot(slot);
    if (path.empty()) return false;
    // A replay left from another table (a score file replaced by hand) is not this entry's.
    ReplayData probe;
    std::string error;
    if (!load_replay_file(path, &probe, &error)) {
        std::fprintf(stderr, "kolvane3000: cannot use the replay %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!last && probe.header.final_score != score_table[slot].score) return false;
    return start_watching(path, true);
}

}  // namespace

bool start_watching_file(const char* path) { return start_watching(path, false); }
bool start_watching_slot(int32_t slot) { return watch_from_scores(slot); }
