// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/screen_state.h: which screen is showing, the screen clock that every display
// callback shares, and the one rule by which screens change.
#pragma once
#include <cstdint>

constexpr int32_t SCREEN_PLAYING = 0;
constexpr int32_t SCREEN_PAUSED = 1;
constexpr int32_t SCREEN_SCORES = 2;
constexpr int32_t SCREEN_MENU = 3;
constexpr int32_t SCREEN_INTRO = 4;
constexpr int32_t SCREEN_NOTICE = 5;   // the photosensitivity notice of a first start, before the intro

extern int32_t screen_state;          // written only through change_screen (playing <-> paused directly)

// The screen clock, milliseconds. Each display callback sets screen_time from the elapsed time.
extern uint32_t screen_time_base;     // elapsed time when the screen was entered, minus 1
extern uint32_t screen_time;          // ms since the screen was entered
extern uint32_t prev_screen_time;     // screen_time at the previous display callback
extern float screen_time_f;           // screen_time as float: the renderers' animation clock
extern uint32_t joy_poll_steps;       // steps since the last forced joystick poll

// Milliseconds since the program started (glutGet(GLUT_ELAPSED_TIME) in the program; tests may
// replace it to run without a window).
extern uint32_t (*elapsed_time_source)();

// The forced joystick poll that every screen's millisecond loop runs every 36 steps: it hands
// the current screen's joystick callback the state of the pads. The shell connects the pads;
// until then (and in tests) a poll reaches no callback, as with no pad plugged in.
extern void (*force_joystick_poll)();

// Installs the four GLUT callbacks of a screen; set by the shell, null in tests.
extern void (*install_screen_callbacks)(int32_t state);

// Sets screen_state, restarts the clock (screen_time 0, base = now - 1), installs the callbacks.
void change_screen(int32_t new_state);
// The two changes that keep the clock running: playing -> score table at the end of a game,
// and intro -> menu when the intro ends by itself.
void change_screen_keep_clock(int32_t new_state);
// Restarts the screen clock only (after loading at start-up).
void restart_screen_clock();
// Reads the elapsed time into screen_time / prev_screen_time / screen_time_f.
void update_screen_clock();
