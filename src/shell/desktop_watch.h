// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/desktop_watch.h: the game window among the desktop's others, through an X
// connection of the shell's own beside GLUT's: where the keyboard focus went, the refresh rate
// of the display showing the window, the swap interval, and the main loop's waits.
#pragma once
#include <cstdint>

// Opens the shell's connection and asks for the focus changes of the game's window. Called
// once the window exists and its OpenGL context is current; false without a display (then the
// focus is never judged and the waits only sleep).
bool start_desktop_watch();

// Takes in the focus changes that came since the last call; true when they left the keyboard
// focus on another window (judge_focus: ELSEWHERE). A focus that goes nowhere, follows the
// pointer or sits on a window around the game's is not a window taking it: false.
bool keyboard_focus_left();

// Asks the driver for a swap interval of 1 (GLX_EXT_swap_control, else GLX_MESA_swap_control,
// else GLX_SGI_swap_control); false when none is offered or the driver refuses.
bool ask_swap_interval();

// The refresh rate of the display showing the middle of the window (else the primary one,
// else the first lit one), in millihertz; 0 when XRandR does not say.
int32_t display_refresh_millihertz();

// Waits until `until_ns` (monotonic_ns) or until an event comes for GLUT's connection or the
// shell's, whichever is first; true when the time ran out. A signal may end it early too.
bool wait_for_desktop(int64_t until_ns);

// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonic_ns();
