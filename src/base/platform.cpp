// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/platform.cpp: message boxes over SDL, the UTC date, XRandR display modes and the
// per-user data directory.
#include "base/platform.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

// Serves the game's desktop needs through SDL, Xlib and the C library. The mode functions share
// one lazily opened session, xr: open_xrandr fills it, enumerate_display_mode turns its sizes and
// rates into a flat index, and switch_display_mode records the desktop's configuration before
// changing it so that restore_desktop_mode can put it back. The message boxes funnel into
// show_box, and fatal_error adds the audio shutdown and the exit.
bool message_boxes_enabled = true;
void (*close_audio_hook)() = nullptr;

static void show_box(Uint32 flags, const char* caption, const char* text) {
    // Written and flushed first, because the box blocks until it is dismissed and the text should
    // be readable meanwhile.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!message_boxes_enabled) return;
    // With no display SDL returns an error at once; the text is on stderr already.
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}

void show_warning_box(const char* caption, const char* text) {
    show_box(SDL_MESSAGEBOX_WARNING, caption, text);
}

void show_error_box(const char* caption, const char* text) {
    show_box(SDL_MESSAGEBOX_ERROR, caption, text);
}

void fatal_error(const char* text) {
    show_error_box("kolvane 3000", text);
    if (close_audio_hook) close_audio_hook();
    std::exit(0);
}

UtcDate utc_today() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 become year 2000, month 1.
    return UtcDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

// --- display modes -------------------------------------------------------------------------

namespace {
// State kept between calls on one X connection. The original_ fields mean something only while
// have_original is true.
struct XrandrSession {
    Display* display = nullptr;
    Window root = 0;
    XRRScreenConfiguration* config = nullptr;
    int depth = 0;
    bool have_original = false;
    SizeID original_size = 0;
    Rotation original_rotation = 0;
    short original_rate = 0;
};
XrandrSession xr;

bool open_xrandr() {
    // Once a display is open it is not probed again, so a server without the extension keeps
    // answering false. A display that failed to open is tried again on the next call.
    if (xr.display) return xr.config != nullptr;
    xr.display = XOpenDisplay(nullptr);
    if (!xr.display) return false;
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(xr.display, &event_base, &error_base)) return false;
    xr.root = DefaultRootWindow(xr.display);
    xr.depth = DefaultDepth(xr.display, DefaultScreen(xr.display));
    xr.config = XRRGetScreenInfo(xr.display, xr.root);
    return xr.config != nullptr;
}
}  // namespace

bool desktop_size(int32_t* width, int32_t* height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Screen* screen = DefaultScreenOfDisplay(display);
    *width = WidthOfScreen(screen);
    *height = HeightOfScreen(screen);
    XCloseDisplay(display);
    return true;
}

// Modes are listed as the X screen's sizes, each once per refresh rate, in the server's order,
// so the caller's distinct-resolution filter sees what a desktop offers.
bool enumerate_display_mode(int index, DisplayMode* mode) {
    if (index < 0 || !open_xrandr()) return false;
    int size_count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(xr.config, &size_count);
    int n = 0;
    for (int s = 0; s < size_count; ++s) {
        int rate_count = 0;
        XRRConfigRates(xr.config, s, &rate_count);
        // A size that lists no rates still takes one index; otherwise it would never be
        // enumerated.
        if (rate_count < 1) rate_count = 1;
        // n counts size and rate pairs: with 2 rates for size 0 and 3 for size 1, index 3 is the
        // second rate of size 1.
        for (int r = 0; r < rate_count; ++r, ++n) {
            if (n == index) {
                mode->width = static_cast<uint32_t>(sizes[s].width);
                mode->height = static_cast<uint32_t>(sizes[s].height);
                mode->bits_per_pixel = static_cast<uint32_t>(xr.depth);
                return true;
            }
        }
    }
    return false;
}

bool switch_display_mode(const DisplayMode& mode) {
    if (!open_xrandr()) return false;
    int size_count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(xr.config, &size_count);
    for (int s = 0; s < size_count; ++s) {
        if (static_cast<uint32_t>(sizes[s].width) != mode.width ||
            static_cast<uint32_t>(sizes[s].height) != mode.height)
            continue;
        Rotation rotation = 0;
        SizeID current = XRRConfigCurrentConfiguration(xr.config, &rotation);
        // Only the first switch records the configuration; a later one would otherwise save a game
        // mode as the desktop's.
        if (!xr.have_original) {
            xr.have_original = true;
            xr.original_size = current;
            xr.original_rotation = rotation;
            xr.original_rate = XRRConfigCurrentRate(xr.config);
        }
        if (current == s) return true;
        Status status = XRRSetScreenConfig(xr.display, xr.config, xr.root, s, rotation, CurrentTime);
        XSync(xr.display, False);
        // The configuration is a snapshot taken before the change, so it is replaced; the next
        // call then compares against the size now in force.
        XRRFreeScreenConfigInfo(xr.config);
        xr.config = XRRGetScreenInfo(xr.display, xr.root);
        return status == Success;
    }
    return false;
}

void restore_desktop_mode() {
    if (!xr.display || !xr.config || !xr.have_original) return;
    XRRSetScreenConfigAndRate(xr.display, xr.config, xr.root, xr.original_size,
                              xr.original_rotation, xr.original_rate, CurrentTime);
    XSync(xr.display, False);
    // Makes a second call do nothing, and lets a later switch record the desktop anew.
    xr.have_original = false;
}

// --- data directory ------------------------------------------------------------------------

static bool make_directories(const std::string& path) {
    // Starts at 1 so that the leading slash of an absolute path does not yield an empty part:
    // "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

const char* user_data_directory() {
    // Static because the returned pointer refers into it; the text holds until the next call.
    static std::string directory;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
        directory = std::string(xdg) + "/kolvane3000";
    } else if (home && home[0] == '/') {
        directory = std::string(home) + "/.local/share/kolvane3000";
    } else {
        directory.clear();
        return "";
    }
    make_directories(directory);
    directory += '/';
    return directory.c_str();
}
