// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/platform.h: the few things the game needs from the desktop: message boxes,
// the date, the desktop's display modes (XRandR) and the per-user data directory.
#pragma once
#include <cstdint>

// A message box with no parent window; the same text goes to stderr. Returns when dismissed
// (or at once when there is no display). Warnings use the warning icon, errors the error icon.
void show_warning_box(const char* caption, const char* text);
void show_error_box(const char* caption, const char* text);

// Tests switch dialogs off so that nothing ever waits on a window; stderr still gets the text.
extern bool message_boxes_enabled;

// Closes the audio library on a fatal path; the sound layer sets it when it starts.
extern void (*close_audio_hook)();

// The fatal path for a missing or broken data file: error box captioned "kolvane 3000",
// close the audio library, exit(0) so the exit handlers registered so far run.
[[noreturn]] void fatal_error(const char* text);

// Today in coordinated universal time.
struct UtcDate { int year; int month; int day; };
UtcDate utc_today();

// The desktop's current width and height in pixels; false when no display can be asked.
bool desktop_size(int32_t* width, int32_t* height);

// Display modes of the X screen, in the system's order (XRandR). A mode's depth is the
// screen's colour depth, so modes of a 16-bit desktop never match 24 or 32.
struct DisplayMode { uint32_t width; uint32_t height; uint32_t bits_per_pixel; };
// Fills mode `index` and returns true, or false when there is no such mode.
bool enumerate_display_mode(int index, DisplayMode* mode);
// Switches the screen to the mode's size; false when it cannot.
bool switch_display_mode(const DisplayMode& mode);
// Puts back the mode the desktop had before the first switch (nothing if never switched).
void restore_desktop_mode();

// Directory for the settings and score files when the current one cannot be written:
// $XDG_DATA_HOME/kolvane3000/ else ~/.local/share/kolvane3000/ (created on demand; ends in '/').
// Empty when neither variable is usable.
const char* user_data_directory();
