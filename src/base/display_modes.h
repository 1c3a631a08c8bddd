// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/display_modes.h: the full-screen resolutions the options offer, and switching.
#pragma once
#include <cstdint>

constexpr int32_t MAX_DISPLAY_MODES = 2000;
struct ModeSize { uint32_t width; uint32_t height; };
extern ModeSize display_modes[MAX_DISPLAY_MODES];   // distinct sizes at 24/32 bits, system order
extern int32_t display_mode_count;

extern uint8_t piller_mode;   // 1: the alternative character pictures (command line or date)

void build_display_modes();
// Switches to a mode of this size at 32, else 24 bits; none: warning "Could not find
// Fullscreen Mode" (caption "glQORB"), fullscreen cleared, exit(0).
void set_fullscreen_mode(int32_t width, int32_t height);
void restore_display_mode();  // exit handler
// Whether set_fullscreen_mode would find a mode of this size.
bool fullscreen_mode_offered(int32_t width, int32_t height);
// The largest width and the largest height among the screen's modes; false when none are listed.
bool largest_display_mode(uint32_t* width, uint32_t* height);
