// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/flash_settings.h: the reduced-flash choice and whether the first-start notice has
// been answered, kept in a small text file of their own beside the settings file.
#pragma once
#include <cstddef>
#include <string>

struct FlashSettings {
    bool reduced_flash;   // the screen effects fade instead of flickering
    bool notice_shown;    // the photosensitivity notice has been answered once
};

extern FlashSettings flash_settings;   // both false until loaded

// Kept apart from the 68-byte settings record, whose layout other copies of the game read.
constexpr const char* FLASH_SETTINGS_FILE_NAME = "Kolvane3000.flash";

// The word on the command line that turns the mode on (and keeps it, as "windowed" is kept).
constexpr const char* REDUCED_FLASH_WORD = "calm";

// Reads the file beside the program, else the one in the per-user directory; a missing or
// unreadable file leaves both choices off (so the notice shows). Never reports an error.
void load_flash_settings();
// Writes the file beside the program, else in the per-user directory, through a temporary file
// and a rename; false when neither place could be written.
bool save_flash_settings();

// The file's text: one "name value" pair a line; unknown lines and bad values are skipped.
std::string flash_settings_text(const FlashSettings& values);
FlashSettings parse_flash_settings(const char* text, size_t length);
