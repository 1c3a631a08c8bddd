// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/flash_notice.cpp: the first-start photosensitivity notice and the options row of
// the reduced-flash mode. The notice is still text on black: nothing on it pulses or moves.
#include "frontend/flash_notice.h"

#include <GL/freeglut.h>

#include "base/flash_settings.h"
#include "base/key_repeat.h"
#include "base/screen_state.h"
#include "frontend/frontend_local.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/text.h"
#include "gfx/textures.h"

// Shows a still warning page with two choices and stores the player's pick. Arrow keys and stick
// go through move_choice, while Enter, space and the pad's buttons go through notice_confirm, so
// notice_choice is what the input and the drawing share. Confirming writes the flash settings,
// saves them and leaves for the intro. The options page changes the same mode through
// set_reduced_flash and takes its row's texts from here.
int32_t notice_choice = 0;

namespace {

constexpr float TEXT_PITCH = 0.0045f;   // 27 characters a line fit the screen
const char* const NOTICE_LINES[] = {
    "PHOTOSENSITIVITY WARNING",
    "THE PLAYING SCREEN FLASHES.",
    "FLASHING LIGHT CAN CAUSE",
    "SEIZURES IN PEOPLE WITH",
    "PHOTOSENSITIVE EPILEPSY.",
};
const char* const CHOICES[2] = {" Fewer Flashes", " Full Effects"};
constexpr float CHOICE_Y[2] = {0.325f, 0.225f};

// The pad's stick and buttons act on a change, not while held.
int32_t last_stick = 0;
bool last_buttons = false;

void move_choice(int32_t to) {
    // There is no wrap: up on choice 0 asks for -1 and is dropped without a sound.
    if (to == notice_choice || to < 0 || to > 1) return;
    notice_choice = to;
    play_interface_sound(SAMPLE_GLTCH04);
}

}  // namespace

bool set_reduced_flash(bool on) {
    if (flash_settings.reduced_flash == on) return false;
    flash_settings.reduced_flash = on;
    save_flash_settings();
    return true;
}

const char* reduced_flash_label_text(bool on) { return on ? "  Few Flashes  /N" : "  Few Flashes Y/"; }

// The letter fills the label's gap: Y lands in column 14 when on, N in column 16 when off, on
// either side of the slash in column 15.
const char* reduced_flash_value_text(bool on) { return on ? "              Y" : "                N"; }

void notice_confirm() {
    play_interface_sound(SAMPLE_GLTCH01);
    // Set directly, not through set_reduced_flash: that returns early when the mode is unchanged,
    // and notice_shown would then go unsaved.
    flash_settings.reduced_flash = notice_choice == 0;
    flash_settings.notice_shown = true;
    save_flash_settings();
    change_screen(SCREEN_INTRO);
}

void notice_keyboard(unsigned char key, int, int) {
    if (key_is_repeat(key)) return;
    if (key == ' ' || key == '\r') notice_confirm();
}

void notice_special(int key, int, int) {
    if (key == GLUT_KEY_UP) move_choice(notice_choice - 1);
    if (key == GLUT_KEY_DOWN) move_choice(notice_choice + 1);
}

void notice_joystick(unsigned int buttons, int, int y, int) {
    const int32_t stick = y < -500 ? -1 : (y > 500 ? 1 : 0);
    // A held stick moves once; it must centre or swing to the other side before it moves the
    // choice again.
    if (stick != 0 && stick != last_stick) move_choice(notice_choice + stick);
    last_stick = stick;
    const bool pressed = buttons != 0;
    if (pressed && !last_buttons) {
        // Stored before confirming because this path returns early; otherwise a button still held
        // would count as a new press.
        last_buttons = pressed;
        notice_confirm();
        return;
    }
    last_buttons = pressed;
}

void notice_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    update_screen_clock();
    // The joystick poll in here can confirm the notice and change the screen, so the frame is
    // dropped.
    if (!run_screen_milliseconds(SCREEN_NOTICE, nullptr)) return;
    orthographic_view();
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[0]);
    begin_cube_batch();
    glColor3f(0.75f, 0.1f, 0.1f);
    draw_text(NOTICE_LINES[0], false, false, 0.1f, 0.85f, TEXT_PITCH, TEXT_PITCH);
    glColor3f(0.6f, 0.6f, 0.75f);
    for (int i = 1; i < 5; ++i)
        draw_text(NOTICE_LINES[i], false, false, 0.03f, 0.85f - 0.085f * static_cast<float>(i), TEXT_PITCH, TEXT_PITCH);
    for (int i = 0; i < 2; ++i) {
        const float g = i == notice_choice ? 1.0f : 0.35f;
        glColor3f(g, g, g);
        draw_text(CHOICES[i], false, false, 0.2f, CHOICE_Y[i], 0.0075f, 0.0075f);
    }
    glColor3f(0.45f, 0.45f, 0.6f);
    draw_text("UP DOWN AND ENTER OR BUTTON", false, false, 0.01f, 0.1f, TEXT_PITCH, TEXT_PITCH);
    draw_text("OPTIONS CAN CHANGE IT LATER", false, false, 0.01f, 0.03f, TEXT_PITCH, TEXT_PITCH);
    end_cube_batch();
    glEnable(GL_LIGHTING);
    glutSwapBuffers();
    stream_picture_done();
}
