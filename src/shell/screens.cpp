// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/screens.cpp: which callbacks each screen installs, and the shared idle and reshape.
#include "shell/screens.h"

#include <GL/freeglut.h>

#include <csignal>
#include <cstdlib>

#include "audio/sound_layer.h"
#include "frontend/menu.h"
#include "frontend/score_screen.h"
#include "base/key_repeat.h"
#include "base/settings.h"
#include "game/game.h"
#include "gfx/intro.h"
#include "shell/game_display.h"
#include "shell/pads.h"
#include "base/screen_state.h"

namespace {
void intro_special_keys(int key, int x, int y) { intro_special(key, x, y); }
}  // namespace

void install_callbacks(int32_t state) {
    switch (state) {
    case SCREEN_PLAYING:
    case SCREEN_PAUSED:
        glutDisplayFunc(game_display);
        glutKeyboardFunc(game_keyboard);
        // Releases tell a held key's repeats from fresh presses (a held Escape must not
        // flicker the pause, a key held from play must not choose in the pause menu).
        glutKeyboardUpFunc(game_keyboard_up);
        glutSpecialUpFunc(nullptr);
        glutSpecialFunc(game_special);
        set_pad_callback(game_joystick);
        break;
    case SCREEN_SCORES:
        glutDisplayFunc(scores_display);
        glutKeyboardUpFunc(note_key_release);   // a held key chooses and advances once
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(scores_keyboard);
        glutSpecialFunc(scores_special);
        set_pad_callback(scores_joystick);
        break;
    case SCREEN_MENU:
        glutDisplayFunc(menu_display);
        glutKeyboardUpFunc(note_key_release);   // a held key chooses and advances once
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(menu_keyboard);
        glutSpecialFunc(menu_special);
        set_pad_callback(menu_joystick);
        break;
    default:
        glutDisplayFunc(intro_display);
        glutKeyboardUpFunc(note_key_release);   // a held key chooses and advances once
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(intro_keys);
        glutSpecialFunc(intro_special_keys);
        set_pad_callback(intro_joystick);
        break;
    }
}

volatile std::sig_atomic_t quit_requested = 0;

void on_idle() {
    // A request to end (SIGTERM, SIGINT, SIGHUP) leaves through exit() here, on the main
    // thread, so the exit handlers save the settings as at any other end.
    if (quit_requested) std::exit(0);
    // Between two pictures on every screen: a sound device that keeps breaking off on this
    // machine is given a larger buffer here, on the thread that owns the sound layer.
    sound_keep_device();
    glutPostRedisplay();
}

void on_reshape(int width, int height) {
    if (width < 2) width = 2;
    if (height < 2) height = 2;
    glViewport(0, 0, width, height);
    settings.window_width = width;
    settings.window_height = height;
}

uint32_t glut_elapsed_time() { return static_cast<uint32_t>(glutGet(GLUT_ELAPSED_TIME)); }
