// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/pads.cpp: the pads plugged in, SDL's hot-plug events and the forced poll that turns
// the pads into one buttons mask and three axes for the screen's joystick callback.
#include "shell/pads.h"

#include <SDL.h>

#include <cstdlib>

#include "game/game.h"

namespace {

// One plugged-in pad: a game controller when SDL knows its layout, else a plain joystick.
struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    SDL_Joystick* joystick;   // the controller's own joystick, or the plain one
};

Pad pads[MAX_PADS];
int pad_count = 0;
bool pads_started = false;
PadCallback pad_callback = nullptr;

constexpr int AXIS_RANGE = 1000;
constexpr int BUTTON_BITS = 31;   // bit 31 is the binding's kind bit, never a button

int scale_axis(Sint16 value) {
    const int scaled = static_cast<int>(value) * AXIS_RANGE / SDL_JOYSTICK_AXIS_MAX;
    return scaled < -AXIS_RANGE ? -AXIS_RANGE : scaled;
}

bool is_dpad(int button) {
    return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
           button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

PadState read_controller(SDL_GameController* c) {
    PadState s{0, 0, 0, 0};
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < BUTTON_BITS; ++b) {
        if (is_dpad(b)) continue;
        if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b))) s.buttons |= 1u << b;
    }
    s.x = scale_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    s.y = scale_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    s.z = scale_axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    // The d-pad is a stick pushed all the way.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) s.x = -AXIS_RANGE;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) s.x = AXIS_RANGE;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) s.y = -AXIS_RANGE;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) s.y = AXIS_RANGE;
    return s;
}

PadState read_joystick(SDL_Joystick* j) {
    PadState s{0, 0, 0, 0};
    const int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < BUTTON_BITS; ++b) {
        if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
    }
    const int axes = SDL_JoystickNumAxes(j);
    int* const out[3] = {&s.x, &s.y, &s.z};
    for (int a = 0; a < axes && a < 3; ++a) *out[a] = scale_axis(SDL_JoystickGetAxis(j, a));
    return s;
}

// The value pushed furthest from the centre; the earlier pad wins a tie.
int further(int a, int b) { return std::abs(b) > std::abs(a) ? b : a; }

int find_pad(SDL_JoystickID id) {
    for (int i = 0; i < pad_count; ++i) {
        if (pads[i].id == id) return i;
    }
    return -1;
}

void open_pad(int device_index) {
    if (pad_count >= MAX_PADS) return;
    if (find_pad(SDL_JoystickGetDeviceInstanceID(device_index)) >= 0) return;   // seen already
    Pad pad{-1, nullptr, nullptr};
    if (SDL_IsGameController(device_index)) {
        pad.controller = SDL_GameControllerOpen(device_index);
        if (pad.controller) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
    }
    if (!pad.joystick) pad.joystick = SDL_JoystickOpen(device_index);
    if (!pad.joystick) return;   // gone again, or refused: nothing to play with
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    pads[pad_count++] = pad;
}

void close_pad(int i) {
    if (pads[i].controller) {
        SDL_GameControllerClose(pads[i].controller);
    } else {
        SDL_JoystickClose(pads[i].joystick);
    }
    pads[i] = pads[--pad_count];
}

// Returns true when a pad that was open went away.
bool take_in_hot_plugs() {
    SDL_PumpEvents();
    bool unplugged = false;
    SDL_Event events[16];
    int n;
    // Only the device events matter: the pads' state is read directly at each poll.
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (events[i].type == SDL_JOYDEVICEADDED) {
                open_pad(events[i].jdevice.which);
            } else if (events[i].type == SDL_JOYDEVICEREMOVED) {
                const int pad = find_pad(events[i].jdevice.which);
                if (pad >= 0) {
                    close_pad(pad);
                    unplugged = true;
                }
            }
        }
    }
    // Motion, button and controller events would only pile up in the queue.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    return unplugged;
}

}  // namespace

bool start_pads() {
    if (pads_started) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game's window is GLUT's, not SDL's: SDL must not ignore pads for want of its own focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    pads_started = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open_pad(i);
    return true;
}

void stop_pads() {
    if (!pads_started) return;
    while (pad_count > 0) close_pad(pad_count - 1);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads_started = false;
}

void set_pad_callback(PadCallback callback) { pad_callback = callback; }

int open_pad_count() { return pad_count; }

PadState read_pads() {
    PadState all{0, 0, 0, 0};
    for (int i = 0; i < pad_count; ++i) {
        const PadState s = pads[i].controller ? read_controller(pads[i].controller) : read_joystick(pads[i].joystick);
        all.buttons |= s.buttons;
        all.x = further(all.x, s.x);
        all.y = further(all.y, s.y);
        all.z = further(all.z, s.z);
    }
    return all;
}

void poll_pads() {
    if (!pads_started) return;
    if (take_in_hot_plugs()) game_pad_unplugged();
    if (pad_count == 0 || !pad_callback) return;
    const PadState s = read_pads();
    pad_callback(s.buttons, s.x, s.y, s.z);
}
