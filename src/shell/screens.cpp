// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/screens.cpp: which callbacks each screen installs, and the shared idle, display,
// reshape and window-status callbacks: the main loop's pace, its rest while the window is
// hidden, and the pause when the keyboard focus goes to another window.
#include "shell/screens.h"

#include <GL/freeglut.h>

#include <csignal>
#include <cstdlib>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "frontend/flash_notice.h"
#include "frontend/menu.h"
#include "frontend/score_screen.h"
#include "base/key_repeat.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "gfx/intro.h"
#include "shell/desktop_watch.h"
#include "shell/game_display.h"
#include "shell/pads.h"
#include "shell/picture_pacing.h"
#include "base/screen_state.h"

namespace {

void intro_special_keys(int key, int x, int y) { intro_special(key, x, y); }

bool on_game_screen() { return screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED; }

void (*screen_display)() = nullptr;   // the display callback of the screen showing

// GLUT's last word on the window: false while it is unmapped (made an icon, another desktop)
// or wholly covered. GLUT then calls no display callback, and asking for one would only keep
// its loop spinning.
bool window_showing = true;
// Hidden, the loop still wakes this often to see a request to end (a signal may come to
// another thread and so not cut the wait short) and to keep the sound device and music going.
constexpr int64_t HIDDEN_WAKE_NS = NS_PER_SECOND / 10;

PictureSpacing spacing;   // period 0 while the buffer swap waits for the display itself
SwapWatch swap_watch;

// The playing screen draws a picture in six display calls, the other screens in one: a
// picture starts with the call that draws stage 0.
bool next_call_starts_picture() { return !on_game_screen() || render_stage == 0; }

// Every display call goes through here, so only pictures really started count towards the
// pace (GLUT drops a requested call while the window is not shown).
void paced_display() {
    if (next_call_starts_picture()) {
        const int64_t now = monotonic_ns();
        picture_started(spacing, now);
        if (spacing.period_ns == 0 && !swap_watch_picture(swap_watch, now)) spacing.period_ns = swap_watch.period_ns;
    }
    screen_display();
}


// While hidden: nothing to draw, the paused game's music kept as its display calls keep it
// (the sound layer's own thread plays and decodes it), and a wait on the window's events.
void rest_while_hidden() {
    if (on_game_screen()) keep_music_playing(music_stream, music_channel);
    wait_for_desktop(monotonic_ns() + HIDDEN_WAKE_NS);
}

}  // namespace

void show_screen(void (*display)()) {
    screen_display = display;
    glutDisplayFunc(paced_display);
}

void install_callbacks(int32_t state) {
    switch (state) {
    case SCREEN_PLAYING:
    case SCREEN_PAUSED:
        show_screen(game_display);
        glutKeyboardFunc(game_keyboard);
        // Releases tell a held key's repeats from fresh presses (a held Escape must not
        // flicker the pause, a key held from play must not choose in the pause menu).
        glutKeyboardUpFunc(game_keyboard_up);
        glutSpecialUpFunc(nullptr);
        glutSpecialFunc(game_special);
        set_pad_callback(game_joystick);
        break;
    case SCREEN_SCORES:
        show_screen(scores_display);
        glutKeyboardUpFunc(note_key_release);   // a held key chooses and advances once
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(scores_keyboard);
        glutSpecialFunc(scores_special);
        set_pad_callback(scores_joystick);
        break;
    case SCREEN_MENU:
        show_screen(menu_display);
        glutKeyboardUpFunc(note_key_release);   // a held key chooses and advances once
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(menu_keyboard);
        glutSpecialFunc(menu_special);
        set_pad_callback(menu_joystick);
        break;
    case SCREEN_NOTICE:
        glutDisplayFunc(notice_display);
        glutKeyboardUpFunc(note_key_release);
        glutSpecialUpFunc(note_special_release);
        glutKeyboardFunc(notice_keyboard);
        glutSpecialFunc(notice_special);
        set_pad_callback(notice_joystick);
        break;
    default:
        show_screen(intro_display);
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
    // A running game pauses as Escape would pause it; coming back resumes nothing by itself.
    if (keyboard_focus_left()) game_focus_lost();
    if (!window_showing) {
        rest_while_hidden();
        return;
    }
    // Before a picture that would start too early, wait: for the time left, or for an event,
    // which GLUT then takes before it comes back here.
    if (next_call_starts_picture()) {
        const int64_t now = monotonic_ns();
        const int64_t wait = picture_wait_ns(spacing, now);
        if (wait > 0 && !wait_for_desktop(now + wait)) return;
    }
    glutPostRedisplay();
}

// A new size may mean another display under the window or another mode (full screen): the
// pace follows its rate.
static void follow_display_rate() {
    const int64_t period = refresh_period_ns(display_refresh_millihertz());
    swap_watch.period_ns = period;
    if (spacing.period_ns != 0) spacing.period_ns = period;
}

void start_picture_pacing() {
    start_desktop_watch();
    const int64_t period = refresh_period_ns(display_refresh_millihertz());
    swap_watch = SwapWatch{};
    swap_watch.period_ns = period;
    if (ask_swap_interval()) {
        spacing.period_ns = 0;   // the swap waits, until the watch sees otherwise
    } else {
        swap_watch.swap_waits = false;
        spacing.period_ns = period;
    }
}

void on_window_status(int status) {
    window_showing = status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED;
    game_window_status(status);
}

void on_reshape(int width, int height) {
    if (width < 2) width = 2;
    if (height < 2) height = 2;
    glViewport(0, 0, width, height);
    settings.window_width = width;
    settings.window_height = height;
    follow_display_rate();
}

uint32_t glut_elapsed_time() { return static_cast<uint32_t>(glutGet(GLUT_ELAPSED_TIME)); }
