// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/flash_notice.h: the photosensitivity notice shown before the intro on a first
// start, which offers the reduced-flash mode, and the options page's row for that mode.
#pragma once
#include <cstdint>

// The four GLUT callbacks of SCREEN_NOTICE.
void notice_display();
void notice_keyboard(unsigned char key, int x, int y);
void notice_special(int key, int x, int y);
void notice_joystick(unsigned int buttons, int x, int y, int z);

// 0: "Fewer Flashes" (chosen unless the player moves), 1: the game as it is made.
extern int32_t notice_choice;
// Confirms the highlighted choice: sets and saves the mode, remembers the notice, goes to the
// intro.
void notice_confirm();

// Turns the mode on or off and saves the choice; false when it already was so.
bool set_reduced_flash(bool on);
// The options row, drawn like the full-screen row: the label leaves a gap where the value's
// letter lands, so it reads "Y/N" with the current choice highlighted.
const char* reduced_flash_label_text(bool on);
const char* reduced_flash_value_text(bool on);
