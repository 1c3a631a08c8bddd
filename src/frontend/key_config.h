// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/key_config.h: the menu's key page: the names of bindings and the capture that
// replaces a binding with the next key, special key, stick direction or button.
#pragma once
#include <cstdint>

extern uint8_t capturing_binding;     // set while the selected key row waits for input
extern int32_t capture_poll_count;    // joystick polls since the last reading poll of a capture

// Three-character names (plus a terminating zero) of a keyboard and a joystick binding.
void key_binding_name(uint32_t binding, char out[4]);
void joy_binding_name(uint32_t binding, char out[4]);
// The 17-character row of action 0..5: blanks, key name in columns 10-12, joystick in 14-16.
void binding_row_text(int32_t action, char out[18]);
// Labels of the six actions; the two changing ones follow the screen clock.
const char* action_label(int32_t action, uint32_t time);

// The capturing branch of the three menu callbacks (action = menu_item - 10).
void capture_key(unsigned char key);
void capture_special(int key);
// Counts the poll; returns true when it read the poll and took a binding (the menu's own
// joystick steps then skip this poll).
bool capture_joystick(unsigned int buttons, int x, int y, int z);

// Draws the key page (labels, binding rows, "      Back") for the current menu_item.
void draw_key_page();
