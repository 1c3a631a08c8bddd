// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/intro.h: the intro screen: the logo picture with its two sliding lines of text, then
// the partner picture, each about ten seconds; then the menu.
#pragma once
#include <cstdint>

constexpr uint32_t INTRO_PHASE_MS = 10000;
constexpr uint32_t INTRO_SKIP_MS = 3000;

extern uint32_t intro_phase;     // 0 the logo, 1 the partner picture; never reset
extern uint32_t intro_counter;   // ms spent in the current phase

// The callback set of the intro screen.
void intro_display();
void intro_keys(unsigned char key, int x, int y);   // keyboard callback; the arguments are ignored
void intro_keys(int key, int x, int y);             // special-key callback; the same
void intro_special(int key, int x, int y);          // the same, for a plain function pointer
void intro_joystick(unsigned buttons, int x, int y, int z);
