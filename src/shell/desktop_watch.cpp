// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/desktop_watch.cpp: the shell's own X connection (the keyboard focus on the game's
// window, XRandR's refresh rates), the swap interval, and the waits on both connections.
#include "shell/desktop_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <time.h>

#include <cstring>

#include "shell/focus_rule.h"

namespace {

Display* watch_display = nullptr;   // ours: FocusChangeMask on the game's window
Window game_window = 0;             // GLUT's window, as X names it

// A window may go away between two questions about it; X's default answer to the error would
// end the program. While the watch asks, errors are only noted.
bool x_error_seen = false;
int note_x_error(Display*, XErrorEvent*) {
    x_error_seen = true;
    return 0;
}

uint64_t parent_of(uint64_t window, void* context) {
    Display* display = static_cast<Display*>(context);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, static_cast<Window>(window), &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
}

FocusPlace current_focus_place() {
    x_error_seen = false;
    XErrorHandler previous = XSetErrorHandler(note_x_error);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(watch_display, &focus, &revert);
    FocusPlace place = judge_focus(focus, game_window, parent_of, watch_display);
    XSync(watch_display, False);
    XSetErrorHandler(previous);
    // A window that vanished while being asked about: the focus is moving, judge nothing.
    return x_error_seen ? FocusPlace::UNKNOWN : place;
}

// Whether the space-separated list holds exactly this name.
bool names_extension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// The rate of a mode in millihertz; 0 when the mode does not give its timings (Xvfb's).
int32_t mode_millihertz(const XRRModeInfo& mode) {
    if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return 0;
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2.0;
    if (mode.modeFlags & RR_Interlace) lines /= 2.0;
    return static_cast<int32_t>(static_cast<double>(mode.dotClock) * 1000.0 / (mode.hTotal * lines) + 0.5);
}

}  // namespace

int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool start_desktop_watch() {
    if (watch_display) return true;
    game_window = static_cast<Window>(glXGetCurrentDrawable());
    if (game_window == 0) return false;
    watch_display = XOpenDisplay(nullptr);
    if (!watch_display) return false;
    XSelectInput(watch_display, game_window, FocusChangeMask);
    XFlush(watch_display);
    return true;
}

bool keyboard_focus_left() {
    if (!watch_display) return false;
    bool changed = false;
    while (XPending(watch_display) > 0) {
        XEvent event;
        XNextEvent(watch_display, &event);
        if (event.type == FocusIn || event.type == FocusOut) changed = true;
    }
    // The focus itself is asked, not read from the events' modes and details: a keyboard grab
    // (a window manager's switcher, a screenshot key) sends a FocusOut but leaves the focus
    // where it was, and the events of one change may come in any mix.
    return changed && current_focus_place() == FocusPlace::ELSEWHERE;
}

bool ask_swap_interval() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || drawable == 0) return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    const auto address = [](const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); };
    if (names_extension(extensions, "GLX_EXT_swap_control")) {
        using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
        if (auto set = reinterpret_cast<SwapIntervalExt>(address("glXSwapIntervalEXT"))) {
            set(display, drawable, 1);
            return true;
        }
    }
    if (names_extension(extensions, "GLX_MESA_swap_control")) {
        using SwapIntervalMesa = int (*)(unsigned int);
        if (auto set = reinterpret_cast<SwapIntervalMesa>(address("glXSwapIntervalMESA"))) return set(1) == 0;
    }
    if (names_extension(extensions, "GLX_SGI_swap_control")) {
        using SwapIntervalSgi = int (*)(int);
        if (auto set = reinterpret_cast<SwapIntervalSgi>(address("glXSwapIntervalSGI"))) return set(1) == 0;
    }
    return false;
}

int32_t display_refresh_millihertz() {
    if (!watch_display || game_window == 0) return 0;
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(watch_display, &event_base, &error_base)) return 0;
    const Window root = DefaultRootWindow(watch_display);
    x_error_seen = false;
    XErrorHandler previous = XSetErrorHandler(note_x_error);
    XWindowAttributes attributes{};
    int middle_x = -1;
    int middle_y = -1;
    Window child = 0;
    if (XGetWindowAttributes(watch_display, game_window, &attributes)) {
        XTranslateCoordinates(watch_display, game_window, root, attributes.width / 2, attributes.height / 2,
                              &middle_x, &middle_y, &child);
    }
    int32_t at_middle = 0;
    int32_t primary = 0;
    int32_t first = 0;
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(watch_display, root)) {
        const RROutput primary_output = XRRGetOutputPrimary(watch_display, root);
        for (int c = 0; c < resources->ncrtc; ++c) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(watch_display, resources, resources->crtcs[c]);
            if (!crtc) continue;
            int32_t rate = 0;
            for (int m = 0; crtc->mode != None && m < resources->nmode; ++m) {
                if (resources->modes[m].id == crtc->mode) rate = mode_millihertz(resources->modes[m]);
            }
            if (rate > 0) {
                if (first == 0) first = rate;
                for (int o = 0; o < crtc->noutput; ++o) {
                    if (crtc->outputs[o] == primary_output) primary = rate;
                }
                const bool holds_middle = middle_x >= crtc->x && middle_y >= crtc->y &&
                                          middle_x < crtc->x + static_cast<int>(crtc->width) &&
                                          middle_y < crtc->y + static_cast<int>(crtc->height);
                if (holds_middle && at_middle == 0) at_middle = rate;
            }
            XRRFreeCrtcInfo(crtc);
        }
        XRRFreeScreenResources(resources);
    }
    XSync(watch_display, False);
    XSetErrorHandler(previous);
    if (at_middle > 0) return at_middle;
    return primary > 0 ? primary : first;
}

bool wait_for_desktop(int64_t until_ns) {
    Display* glut_display = glXGetCurrentDisplay();
    // Events already read into a connection's queue would not wake the poll below.
    if (glut_display && XPending(glut_display) > 0) return false;
    if (watch_display && XPending(watch_display) > 0) return false;
    pollfd connections[2];
    nfds_t count = 0;
    if (glut_display) connections[count++] = pollfd{ConnectionNumber(glut_display), POLLIN, 0};
    if (watch_display) connections[count++] = pollfd{ConnectionNumber(watch_display), POLLIN, 0};
    const int64_t left = until_ns - monotonic_ns();
    if (left <= 0) return true;
    const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    return ppoll(connections, count, &timeout, nullptr) == 0;
}
