// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/flash_settings.cpp: the small file that keeps the reduced-flash choice and the
// answered first-start notice, under the same directory rules as the settings file.
#include "base/flash_settings.h"

#include <unistd.h>

#include "base/files_local.h"

FlashSettings flash_settings = {false, false};

namespace {

constexpr const char* REDUCED_KEY = "reduced_flash";
constexpr const char* NOTICE_KEY = "notice_shown";
constexpr size_t MOST_BYTES = 256;   // more than the file ever holds; the rest is ignored

// "name 0" or "name 1" at the start of a line; anything else leaves the value alone.
void take_line(const std::string& line, FlashSettings* values) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) return;
    const std::string name = line.substr(0, space);
    const std::string value = line.substr(space + 1);
    if (value != "0" && value != "1") return;
    if (name == REDUCED_KEY) values->reduced_flash = value == "1";
    if (name == NOTICE_KEY) values->notice_shown = value == "1";
}

bool read_from(const std::string& path) {
    char text[MOST_BYTES];
    size_t got = 0;
    if (!read_small_file(path, text, sizeof text, &got)) return false;
    flash_settings = parse_flash_settings(text, got);
    return true;
}

}  // namespace

std::string flash_settings_text(const FlashSettings& values) {
    return std::string(REDUCED_KEY) + (values.reduced_flash ? " 1\n" : " 0\n") + NOTICE_KEY +
           (values.notice_shown ? " 1\n" : " 0\n");
}

FlashSettings parse_flash_settings(const char* text, size_t length) {
    FlashSettings values = {false, false};
    std::string line;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            take_line(line, &values);
            line.clear();
        } else {
            line += text[i];
        }
    }
    return values;
}

void load_flash_settings() {
    flash_settings = {false, false};
    if (read_from(FLASH_SETTINGS_FILE_NAME)) return;
    // As with the settings file, the per-user directory is only asked for (and so made) when
    // the program's own directory cannot take the file.
    if (access(".", W_OK) == 0) return;
    read_from(fallback_path(FLASH_SETTINGS_FILE_NAME));
}

bool save_flash_settings() {
    const std::string text = flash_settings_text(flash_settings);
    if (write_file_replacing(FLASH_SETTINGS_FILE_NAME, text.data(), text.size())) return true;
    return write_file_replacing(fallback_path(FLASH_SETTINGS_FILE_NAME), text.data(), text.size());
}
