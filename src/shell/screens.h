// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/screens.h: the callback set of each screen and the two callbacks all screens share.
#pragma once
#include <cstdint>

// Installs display, keyboard, special-key and joystick callbacks of the screen (the joystick
// one for the pads: the display callbacks force every poll).
void install_callbacks(int32_t state);
// Installs a screen's display callback behind the shell's own, which books every picture the
// display call starts: every display callback is installed through here, or its pictures go
// unpaced.
void show_screen(void (*display)());
#include <csignal>
// Set by the signal handlers; on_idle ends the program through exit() when it is set.
extern volatile std::sig_atomic_t quit_requested;
// Between display calls: ends the program on request, pauses a running game whose window lost
// the keyboard focus, rests while the window is hidden, and spaces the pictures: a swap
// interval of 1 where the driver offers one that waits, else at most one picture per refresh
// of the display (XRandR's rate, 60 Hz where it is not said). How many pictures are drawn
// changes nothing in play: the steps follow the screen clock.
void on_idle();
// Opens the shell's own desktop connection and sets the swap interval and the pace; once the
// window exists and its context is current.
void start_picture_pacing();
// GLUT's window status: the window hidden or wholly covered rests the loop and pauses a
// running game (game_window_status).
void on_window_status(int status);
void on_reshape(int width, int height);
uint32_t glut_elapsed_time();
