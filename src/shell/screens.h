// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/screens.h: the callback set of each screen and the two callbacks all screens share.
#pragma once
#include <cstdint>

// Installs display, keyboard, special-key and joystick callbacks of the screen (the joystick
// one for the pads: the display callbacks force every poll).
void install_callbacks(int32_t state);
#include <csignal>
// Set by the signal handlers; on_idle ends the program through exit() when it is set.
extern volatile std::sig_atomic_t quit_requested;
void on_idle();
void on_reshape(int width, int height);
uint32_t glut_elapsed_time();
