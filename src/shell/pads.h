// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/pads.h: game pads through SDL's game-controller layer. Every pad SDL knows is
// opened at start-up and when plugged in later, and forgotten when unplugged; each forced
// joystick poll hands the current screen's joystick callback one state of all pads together.
#pragma once
#include <cstdint>

// What a poll delivers: bit n of `buttons` = button n held (bits 0..30); axes -1000..1000,
// x and y positive to the right and downwards.
// A pad SDL recognises gives its standard layout: A = bit 0, B = bit 1, X = bit 2, the other
// buttons by SDL's numbering (Y 3, Back 4, Guide 5, Start 6, the stick clicks 7 and 8, the
// shoulders 9 and 10); the left stick and the d-pad give x and y, the right stick's vertical
// gives z. The d-pad is axes only, so it never shows up as a button.
// Any other joystick gives its own buttons and its first three axes as x, y and z.
// With several pads plugged in they play together: buttons of all of them, and on each axis
// the pad pushed furthest.
struct PadState {
    unsigned int buttons;
    int x, y, z;
};

using PadCallback = void (*)(unsigned int buttons, int x, int y, int z);

constexpr int MAX_PADS = 8;   // pads plugged in beyond these are not opened

// Starts SDL's game-controller layer and opens the pads already plugged in; false when SDL
// refuses (the game then plays without pads).
bool start_pads();
// Closes every pad and the layer; safe to call when it never started.
void stop_pads();

// The joystick callback of the screen showing (install_callbacks sets it), or null.
void set_pad_callback(PadCallback callback);

// The forced poll: takes in plugged and unplugged pads, then, if any pad is plugged in, calls
// the callback once with their state. With no pad the callback is not called, so the screens'
// hold counters see no poll, as with no joystick at all. A pad unplugged pauses a running
// game (game_pad_unplugged), as a hidden window does.
void poll_pads();

// Plugged-in pads and the state the next poll would deliver (without taking in hot-plugs).
int open_pad_count();
PadState read_pads();
