// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/screen_state.cpp: screen state, the shared screen clock and change_screen.
#include "base/screen_state.h"

int32_t screen_state = SCREEN_INTRO;
uint32_t screen_time_base = 0;
uint32_t screen_time = 0;
uint32_t prev_screen_time = 0;
float screen_time_f = 0.0f;
uint32_t joy_poll_steps = 0;

static uint32_t no_elapsed_time() { return 0; }
// Starts on a stub that returns 0, so the clock functions can call it without a null check.
uint32_t (*elapsed_time_source)() = no_elapsed_time;
void (*install_screen_callbacks)(int32_t state) = nullptr;
static void no_joystick_poll() {}
void (*force_joystick_poll)() = no_joystick_poll;

void restart_screen_clock() {
    screen_time = 0;
    // Unsigned wrap is intended: at time 0 the base becomes 4294967295, and 0 minus that gives 1.
    screen_time_base = elapsed_time_source() - 1u;   // the first callback finds at least 1 ms
}

void change_screen(int32_t new_state) {
    screen_state = new_state;
    restart_screen_clock();
    // Comes last, so the hook already sees the new state and a restarted clock.
    if (install_screen_callbacks) install_screen_callbacks(new_state);
}

void change_screen_keep_clock(int32_t new_state) {
    screen_state = new_state;
    if (install_screen_callbacks) install_screen_callbacks(new_state);
}

void update_screen_clock() {
    // Must precede the next line, which overwrites the old time; after a restart this stores 0.
    prev_screen_time = screen_time;
    screen_time = elapsed_time_source() - screen_time_base;
    screen_time_f = static_cast<float>(screen_time);
}
