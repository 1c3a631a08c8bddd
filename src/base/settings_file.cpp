// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/settings_file.cpp: the settings record, its defaults and its file, plus the
// small file helpers that the score-table file shares.
#include "base/settings.h"
#include "base/files_local.h"
#include "base/display_modes.h"
#include "base/platform.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "both files are raw little-endian images");

Settings settings;

bool read_small_file(const std::string& path, void* data, size_t size, size_t* got) {
    *got = 0;
    if (path.empty()) return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    auto* out = static_cast<unsigned char*>(data);
    while (*got < size) {
        ssize_t n = read(fd, out + *got, size - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        *got += static_cast<size_t>(n);
    }
    close(fd);
    return true;
}

// The file a name stands for: symbolic links are followed one by one (a relative one from its
// own directory), so that a link the player made keeps pointing where it pointed. "" for a
// chain that does not end.
static std::string follow_links(std::string path) {
    constexpr int MAX_LINKS = 40;
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) return std::string();
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            const size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    return std::string();
}

bool write_file_replacing(const std::string& name, const void* data, size_t size) {
    if (name.empty()) return false;
    const std::string path = follow_links(name);
    if (path.empty()) return false;
    // An existing file the program may not write counts as unwritable, whatever its directory
    // allows: replacing it would undo the player's read-only mark. A replaced file keeps its mode.
    mode_t mode = 0644;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
        mode = existing.st_mode & 07777;
    }
    std::string temp = path + ".XXXXXX";   // beside the file itself, so the rename stays atomic
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    fchmod(fd, mode);
    const auto* in = static_cast<const unsigned char*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t n = write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { ok = false; break; }
        done += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
}

std::string fallback_path(const char* name) {
    const char* directory = user_data_directory();
    if (directory == nullptr || directory[0] == '\0') return std::string();
    return std::string(directory) + name;
}

void set_default_settings() {
    static const uint32_t DEFAULT_KEYS[ACTION_COUNT] = {100, 102, 103, 101, 0x80000061u, 0x80000073u};
    static const uint32_t DEFAULT_JOY[ACTION_COUNT] = {0x80000000u, 0x80000001u, 0x80000003u, 1, 2, 4};
    std::memset(&settings, 0, sizeof settings);
    int32_t width = 0, height = 0;
    if (!desktop_size(&width, &height) || width < 2 || height < 2) {
        width = 1024;
        height = 768;
    }
    settings.window_width = width;
    settings.window_height = height;
    settings.fullscreen = 1;
    settings.music_volume = 192;
    settings.sfx_volume = 255;
    std::memcpy(settings.key_binding, DEFAULT_KEYS, sizeof DEFAULT_KEYS);
    std::memcpy(settings.joy_binding, DEFAULT_JOY, sizeof DEFAULT_JOY);
}

// A file from elsewhere (or cut short, or random bytes) may hold values the game cannot use: a
// size below 2 would open no window, a size beyond the largest display mode (or 16384) a window
// no screen shows that takes gigabytes of memory, and a volume above 255 has no meaning. Those
// fields take the default: the desktop size, the top volume.
static void mend_loaded_settings(const Settings& defaults) {
    constexpr uint32_t LARGEST_SIZE = 16384;
    uint32_t largest_width = LARGEST_SIZE;
    uint32_t largest_height = LARGEST_SIZE;
    uint32_t mode_width = 0;
    uint32_t mode_height = 0;
    if (largest_display_mode(&mode_width, &mode_height)) {
        largest_width = std::min(largest_width, mode_width);
        largest_height = std::min(largest_height, mode_height);
    }
    if (settings.window_width < 2 || settings.window_height < 2 ||
        static_cast<uint32_t>(settings.window_width) > largest_width ||
        static_cast<uint32_t>(settings.window_height) > largest_height) {
        settings.window_width = defaults.window_width;
        settings.window_height = defaults.window_height;
    }
    if (settings.music_volume > 255) settings.music_volume = 255;
    if (settings.sfx_volume > 255) settings.sfx_volume = 255;
}

// Reads the settings over the defaults: a short file keeps its bytes and the defaults fill
// the rest, so an older or cut-off file never leaves zero bindings or a zero-sized window.
static bool read_settings_from(const std::string& path) {
    set_default_settings();
    Settings defaults = settings;
    size_t got = 0;
    Settings loaded = settings;
    if (!read_small_file(path, &loaded, sizeof loaded, &got)) return false;
    settings = loaded;
    mend_loaded_settings(defaults);
    return true;
}

// The per-user directory is only asked for (and so made) when the current one fails.
static void load_settings() {
    if (read_settings_from(SETTINGS_FILE_NAME)) return;
    set_default_settings();
    if (write_file_replacing(SETTINGS_FILE_NAME, &settings, sizeof settings)) return;
    const std::string fallback = fallback_path(SETTINGS_FILE_NAME);
    if (read_settings_from(fallback)) return;
    set_default_settings();
    write_file_replacing(fallback, &settings, sizeof settings);   // if this fails too, defaults stand
}

void save_settings() {
    if (write_file_replacing(SETTINGS_FILE_NAME, &settings, sizeof settings)) return;
    write_file_replacing(fallback_path(SETTINGS_FILE_NAME), &settings, sizeof settings);
}

void load_score_table();   // score_file.cpp

void load_settings_and_scores() {
    load_settings();
    load_score_table();
}
