// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/key_config.cpp: the key page of the menu: binding names, the page layout and
// the capture of a new key, special key, stick direction or button.
#include "frontend/key_config.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/text.h"
#include "base/screen_state.h"

// Turns bindings into three-letter names, draws the key page and stores a new binding for the
// selected row. A binding is one number: with BINDING_KIND_BIT set it holds a character (keyboard)
// or a stick direction (joystick), without it a special-key code or a button mask. The menu sets
// capturing_binding and passes the next input to a capture function, which writes the entry that
// menu_item points at and clears the flag. The drawing reads the same flag to colour the waiting
// row.
uint8_t capturing_binding = 0;
int32_t capture_poll_count = 0;

namespace {

constexpr float LABEL_X = 0.065f;

int32_t capture_action() { return menu_item - MENU_KEYS; }

// Guards the index from capture_action: the row before MENU_KEYS_BACK is the last that owns a
// binding.
bool capture_target_valid() { return menu_item >= MENU_KEYS && menu_item < MENU_KEYS_BACK; }

}  // namespace

void key_binding_name(uint32_t binding, char out[4]) {
    if (binding & BINDING_KIND_BIT) {
        // The character itself in the last column; a zero byte would end the row early.
        char c = static_cast<char>(binding & 0xFFu);
        out[0] = ' ';
        out[1] = ' ';
        out[2] = c != '\0' ? c : ' ';
        out[3] = '\0';
        return;
    }
    const char* name = "***";
    static const char* const F_KEYS[13] = {"***", " F1", " F2", " F3", " F4", " F5", " F6",
                                           " F7", " F8", " F9", "F10", "F11", "F12"};
    static const char* const MOVE_KEYS[9] = {"LFT", " UP", "RGT", "DWN", "PGU",
                                             "PGD", "HOM", "END", "INS"};
    if (binding >= 1 && binding <= 12) name = F_KEYS[binding];
    // These are GLUT's special-key codes, so 101 gives index 1, " UP". Other codes keep "***".
    if (binding >= 100 && binding <= 108) name = MOVE_KEYS[binding - 100];
    std::memcpy(out, name, 4);
}

void joy_binding_name(uint32_t binding, char out[4]) {
    static const char* const DIRECTIONS[6] = {"LFT", "RGT", " UP", "DWN", "ZUP", "ZDN"};
    if (binding & BINDING_KIND_BIT) {
        uint32_t code = binding & BINDING_CODE_MASK;
        std::memcpy(out, code < 6 ? DIRECTIONS[code] : "***", 4);   // no capture makes above 5
        return;
    }
    for (uint32_t n = 0; n < 32; ++n) {
        // Just one set bit gives a name, counted from zero: mask 4 is "B02", while mask 5 has two
        // bits and falls through to "B**".
        if (binding == (1u << n)) {
            std::snprintf(out, 4, "B%02u", n);
            return;
        }
    }
    std::memcpy(out, "B**", 4);   // no button, or several
}

void binding_row_text(int32_t action, char out[18]) {
    std::memset(out, ' ', 17);
    out[17] = '\0';
    if (action < 0 || action >= ACTION_COUNT) return;
    char name[4];
    key_binding_name(settings.key_binding[action], name);
    // Three bytes, not four: copying the name's terminating zero would end the row before the
    // joystick column.
    std::memcpy(out + 10, name, 3);
    joy_binding_name(settings.joy_binding[action], name);
    std::memcpy(out + 14, name, 3);
}

// The two turning actions double as the driller's jump and drill; the labels alternate,
// the second one a second after the first.
const char* action_label(int32_t action, uint32_t time) {
    switch (action) {
    case 0: return "Left";
    case 1: return "Right";
    case 2: return "Drop";
    case 3: return time % 4000u < 2000u ? "Rotate L" : "Jump";
    // Below 1000 the unsigned subtraction wraps, but the remainder then runs from 2296 to 3295, so
    // the first second steadily shows "Drill".
    case 4: return (time - 1000u) % 4000u < 2000u ? "Rotate R" : "Drill";
    case 5: return "Special";
    default: return "";
    }
}

void capture_key(unsigned char key) {
    // Escape cancels and leaves the old binding in place, so it cannot itself be bound.
    if (key == 27) {
        play_interface_sound(SAMPLE_GLTCH02);
        capturing_binding = 0;
        return;
    }
    if (capture_target_valid()) settings.key_binding[capture_action()] = BINDING_KIND_BIT | key;
    play_interface_sound(SAMPLE_GLTCH01);
    capturing_binding = 0;
}

void capture_special(int key) {
    // Stored without the kind bit, which is how key_binding_name tells a special key from a
    // character of the same number.
    if (capture_target_valid()) settings.key_binding[capture_action()] = static_cast<uint32_t>(key);
    play_interface_sound(SAMPLE_GLTCH01);
    capturing_binding = 0;
}

// Reads every fourth poll; the first held input at that poll wins.
bool capture_joystick(unsigned int buttons, int x, int y, int z) {
    if (++capture_poll_count <= 3) return false;
    capture_poll_count = 0;
    uint32_t binding = 0;
    // Buttons win over the stick, and the whole mask is kept: two buttons held together become one
    // binding, shown as "B**".
    if (buttons != 0) binding = buttons;
    else if (x < -500) binding = BINDING_KIND_BIT | 0;
    else if (x > 500) binding = BINDING_KIND_BIT | 1;
    else if (y < -500) binding = BINDING_KIND_BIT | 2;
    else if (y > 500) binding = BINDING_KIND_BIT | 3;
    else if (z < -500) binding = BINDING_KIND_BIT | 4;
    else if (z > 500) binding = BINDING_KIND_BIT | 5;
    else return false;
    if (capture_target_valid()) settings.joy_binding[capture_action()] = binding;
    capturing_binding = 0;
    return true;
}

void draw_key_page() {
    set_diffuse_colour(PLAIN_R, PLAIN_G, PLAIN_B, 1.0f);
    draw_text("          Key Joy", false, false, LABEL_X, 0.725f, MENU_PITCH, MENU_PITCH);
    for (int32_t action = 0; action < ACTION_COUNT; ++action)
        draw_text(action_label(action, screen_time), false, false, LABEL_X, 0.625f - 0.1f * action,
                  MENU_PITCH, MENU_PITCH);
    // The second pass draws over the labels at the same positions; the first ten columns of a row
    // are blank, so the labels stay readable.
    for (int32_t action = 0; action < ACTION_COUNT; ++action) {
        const int32_t item = MENU_KEYS + action;
        const bool selected = item == menu_item;
        const float g = menu_pulse(screen_time_f);
        if (!selected) set_diffuse_colour(PLAIN_R, PLAIN_G, PLAIN_B, 1.0f);
        else if (capturing_binding) set_diffuse_colour(g, g, 0.0f, 1.0f);
        else set_diffuse_colour(g, g, g, 1.0f);
        char row[18];
        binding_row_text(action, row);
        draw_text(row, selected, false, LABEL_X, 0.625f - 0.1f * action, MENU_PITCH, MENU_PITCH);
    }
    draw_menu_item(MENU_KEYS_BACK);
}
