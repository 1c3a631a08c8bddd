// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/display_modes.cpp: listing and switching full-screen modes over the platform layer.
#include "base/display_modes.h"

#include <cstdlib>
#include <initializer_list>

#include "base/settings.h"
#include "base/platform.h"

// Turns the platform layer's flat list of modes into the game's full-screen choices. Each walk
// goes from index 0 until enumerate_display_mode answers false, and lookups enumerate afresh
// rather than reading display_modes. fullscreen_mode_offered and set_fullscreen_mode share one
// search, so they agree on which sizes can be chosen.
ModeSize display_modes[MAX_DISPLAY_MODES];
int32_t display_mode_count = 0;
uint8_t piller_mode = 0;

void build_display_modes() {
    display_mode_count = 0;
    for (int index = 0; index < MAX_DISPLAY_MODES; ++index) {
        DisplayMode mode{};
        if (!enumerate_display_mode(index, &mode)) break;
        if (mode.bits_per_pixel != 24 && mode.bits_per_pixel != 32) continue;
        bool known = false;
        // A size offered at several refresh rates comes up once per rate; only its first
        // appearance is stored.
        for (int32_t i = 0; i < display_mode_count; ++i)
            known = known || (display_modes[i].width == mode.width && display_modes[i].height == mode.height);
        if (!known && display_mode_count < MAX_DISPLAY_MODES)
            display_modes[display_mode_count++] = ModeSize{mode.width, mode.height};
    }
}

bool largest_display_mode(uint32_t* width, uint32_t* height) {
    *width = 0;
    *height = 0;
    for (int index = 0; index < MAX_DISPLAY_MODES; ++index) {
        DisplayMode mode{};
        if (!enumerate_display_mode(index, &mode)) break;
        // Width and height are maximised separately, so 1920x1080 and 1600x1200 together give
        // 1920x1200, which need not exist as a mode.
        if (mode.width > *width) *width = mode.width;
        if (mode.height > *height) *height = mode.height;
    }
    return *width > 0 && *height > 0;
}

// The first mode of this size at 32 bits, else at 24, in the system's order.
static bool find_fullscreen_mode(int32_t width, int32_t height, DisplayMode* found) {
    // Depth is the outer loop so that a 32-bit mode late in the list still wins over a 24-bit one
    // near its start.
    for (uint32_t depth : {32u, 24u}) {
        for (int index = 0; index < MAX_DISPLAY_MODES; ++index) {
            DisplayMode mode{};
            if (!enumerate_display_mode(index, &mode)) break;
            if (static_cast<int32_t>(mode.width) == width && static_cast<int32_t>(mode.height) == height &&
                mode.bits_per_pixel == depth) {
                *found = mode;
                return true;
            }
        }
    }
    return false;
}

bool fullscreen_mode_offered(int32_t width, int32_t height) {
    DisplayMode mode{};
    return find_fullscreen_mode(width, height, &mode);
}

void set_fullscreen_mode(int32_t width, int32_t height) {
    DisplayMode mode{};
    if (find_fullscreen_mode(width, height, &mode)) {
        switch_display_mode(mode);
        return;
    }
    show_warning_box("glQORB", "Could not find Fullscreen Mode");
    // Cleared before std::exit so that exit handlers already see full screen switched off.
    settings.fullscreen = 0;
    std::exit(0);
}

void restore_display_mode() { restore_desktop_mode(); }
