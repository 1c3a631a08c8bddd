// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/intro.cpp: the intro screen: two pictures of about ten seconds each, faded in and out,
// the first with two lines of text sliding in beneath it; the intro track starts one second in.
#include "gfx/intro.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstring>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "base/key_repeat.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "gfx/text.h"
#include "gfx/textures.h"
#include "base/screen_state.h"

uint32_t intro_phase = 0;
uint32_t intro_counter = 0;
uint32_t drawn_picture_layers = ALL_PICTURE_LAYERS;

namespace {

constexpr uint32_t INTRO_MUSIC_START = 999;   // counter value at which the paused track starts
constexpr uint32_t INTRO_FADE_START = 1000;
constexpr double PI = 3.14159265358979323846;

// Brightness of the picture: black for the first second, a two-second fade in, full, then a
// two-second fade out over the end of the phase.
float picture_brightness(uint32_t counter) {
    if (counter < 3000) return static_cast<float>(counter - INTRO_FADE_START) / 2000.0f;
    if (counter <= 8000) return 1.0f;
    return static_cast<float>(static_cast<int32_t>(10000 - counter)) / 2000.0f;
}

// How far the two lines of text stand apart: they slide in during the fade in and apart
// during the fade out.
float text_spread(uint32_t counter) {
    if (counter < 3000) return static_cast<float>(std::sin(counter * PI / 3000.0));
    if (counter <= 8000) return 0.0f;
    return static_cast<float>(std::sin((11000.0 - counter) * PI / 3000.0));
}

void place_picture(uint32_t phase, float brightness) {
    glLoadIdentity();
    if (phase == 1) {
        glTranslatef(0.5f, 0.5f, 0.0f);
        glScalef(0.41665626f, 0.625f, 1.0f);
    } else {
        glTranslatef(0.5f, 0.55f, 0.0f);
        glScalef(0.466655f, 0.3f, 1.0f);
    }
    glColor4f(brightness, brightness, brightness, 1.0f);
}

void draw_picture(const ImageTexture& image, uint32_t phase, float brightness) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(image.texture));
    // The texture holds a quarter of the picture's brightness. It is added once, four times as
    // bright: the texture stage scales the product of picture and colour by four (what four
    // additive passes would add, less their rounding).
    place_picture(phase, brightness);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4.0f);
    draw_picture_quad(image);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// A key or button counts only once the current picture has shown for three seconds.
void skip_picture() {
    if (intro_phase > 1 || intro_counter < INTRO_SKIP_MS) return;
    intro_counter = 0;
    ++intro_phase;
    if (intro_phase == 2) change_screen(SCREEN_MENU);   // a skip restarts the menu's clock
}

}  // namespace

void intro_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    update_screen_clock();
    keep_music_playing(intro_stream, intro_channel);

    // One iteration per elapsed millisecond; after a stall all of them run here, and the
    // intro may end within this call.
    for (uint32_t steps = screen_time - prev_screen_time; steps > 0; --steps) {
        if (joy_poll_steps + 1 > 35) {
            joy_poll_steps = 0;
            force_joystick_poll();
            if (screen_state != SCREEN_INTRO) return;
        } else {
            ++joy_poll_steps;
            if (screen_state == SCREEN_MENU) return;
        }
        if (intro_phase == 0 && intro_counter == INTRO_MUSIC_START) sound_set_paused(intro_channel, false);
        if (intro_counter <= INTRO_PHASE_MS) {
            ++intro_counter;
        } else {
            intro_counter = 0;
            ++intro_phase;
            // Ending by itself, the intro hands its running clock on to the menu.
            if (intro_phase == 2) change_screen_keep_clock(SCREEN_MENU);
        }
        if (screen_state != SCREEN_INTRO) return;
    }
    if (intro_phase > 1) return;

    orthographic_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glDisable(GL_LIGHTING);

    if (intro_counter > INTRO_FADE_START && layer_drawn(LAYER_INTRO_PICTURE))
        draw_picture(intro_images[intro_phase], intro_phase, picture_brightness(intro_counter));

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);

    if (intro_phase == 0 && intro_counter > INTRO_FADE_START && layer_drawn(LAYER_TEXTS)) {
        glBindTexture(GL_TEXTURE_2D, procedural_textures[0]);
        glColor3f(0.3f, 0.3f, 0.5f);
        const float k = text_spread(intro_counter);
        begin_cube_batch();   // both lines in one draw
        draw_text("20 hours of", true, false, 0.219f + k, 0.3f, 0.0075f, 0.0075f);
        draw_text("glass music", true, false, 0.219f - k, 0.225f, 0.0075f, 0.0075f);
        end_cube_batch();
    }

    glEnable(GL_LIGHTING);
    glutSwapBuffers();
    stream_picture_done();
}

// A fresh press skips; a held key's repeats do not run through both pictures.
void intro_keys(unsigned char key, int, int) {
    if (!key_is_repeat(key)) skip_picture();
}
void intro_keys(int key, int, int) {
    if (!special_is_repeat(key)) skip_picture();
}
void intro_special(int key, int x, int y) { intro_keys(key, x, y); }

void intro_joystick(unsigned buttons, int, int, int) {
    if (buttons != 0) skip_picture();
}
