// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/overlays.cpp: what the frame driver draws over everything else on the playing
// screen: the bluish flash while the board turns over (and the reduced-flash mode's veil over the
// turning board), the pause panel, the end-of-game panel (game over, or congratulations with the
// bonus) and the noise screen after a level change.
// The stippled texts use the pattern that the interference layer set earlier in the frame.
#include "render/overlays.h"

#include <GL/gl.h>

#include <cmath>

#include "game/game_state.h"
#include "gfx/text.h"
#include "gfx/vertex_recorder.h"
#include "render/board_renderer.h"
#include "render/flash_limits.h"
#include "render/render_local.h"
#include "base/flash_settings.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

VertexRecorder recorder;   // the primitives below

void band_quad(float y0, float y1) {
    recorder.begin(GL_QUADS, 4);
    recorder.normal(0.0f, 0.0f, 1.0f);
    recorder.vertex(0.0f, y0);
    recorder.vertex(0.0f, y1);
    recorder.vertex(1.0f, y1);
    recorder.vertex(1.0f, y0);
    recorder.end();
}

struct EndTexts {
    const char* first;
    const char* second;
    const char* bonus;          // the completion bonus the level logic books; null after a loss
    float second_row_pitch;
};

EndTexts end_texts(uint32_t shown_level) {
    if (shown_level == LEVEL_MARKER_40) return {" CONGRATULATIONS", "NOW TRY 60 LEVELS", "10000000", 0.00675f};
    if (shown_level == LEVEL_MARKER_60) return {" CONGRATULATIONS", "NOW TRY 80 LEVELS", "25000000", 0.00675f};
    if (shown_level >= LEVEL_MARKER_80) return {" CONGRATULATIONS", "KOLVANE MASTER !!", "50000000", 0.02f};
    return {" GAME", " OVER", nullptr, 0.02f};
}

}  // namespace

// Strongest while the board stands edge-on, gone when it rests.
void draw_flip_flash() {
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const float a = flip_flash_alpha(flash_settings.reduced_flash,
                                     1.0f - std::fabs(std::cos(static_cast<float>(board_flip) * RENDER_PI / 1000.0f)));
    set_diffuse_material(0.25f, 0.25f, 0.5f, a);
    const float no_ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, no_ambient);
    glColor4f(1.0f, 1.0f, 1.0f, a);
    // At rest (upright or upside down) the flash is fully transparent: adding nothing over the
    // whole screen is left out (only the quad, not the state it sets).
    recorder.begin(GL_QUADS, 4);
    recorder.normal(0.0f, 0.0f, 1.0f);
    if (a > 0.0f) {
        recorder.vertex(1.0f, 1.0f, 1.0f);
        recorder.vertex(-1.0f, 1.0f, 1.0f);
        recorder.vertex(-1.0f, -1.0f, 1.0f);
        recorder.vertex(1.0f, -1.0f, 1.0f);
    }
    recorder.end();
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, LIGHT_AMBIENT);
}

// Black over the board's area, upright and from the bottom of the screen to the top: whatever the
// turning board covers. The state the board left is put back for the stages after it.
void draw_turn_over_veil() {
    const float v = turn_over_veil(flash_settings.reduced_flash, board_flip);
    if (v <= 0.0f) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    set_diffuse_material(0.0f, 0.0f, 0.0f, v);
    glColor4f(0.0f, 0.0f, 0.0f, v);
    recorder.begin(GL_QUADS, 4);
    recorder.normal(0.0f, 0.0f, 1.0f);
    recorder.vertex(0.31f, 0.0f);
    recorder.vertex(0.31f, 1.0f);
    recorder.vertex(0.69f, 1.0f);
    recorder.vertex(0.69f, 0.0f);
    recorder.end();
    glPopMatrix();
    glPopAttrib();
}

void draw_pause_overlay() {
    // The band across the middle of the screen darkens to about a fifth.
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    set_diffuse_material(0.1f, 0.1f, 0.1f, 0.1f);
    glLoadIdentity();
    band_quad(0.2f, 0.85f);

    // The big red words come out dithered.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_STIPPLE);
    set_diffuse_material(0.75f, 0.1f, 0.1f, 1.0f);
    draw_text(" GAME", false, false, 0.11f, 0.7f, 0.02f, 0.02f);
    draw_text("PAUSED", false, false, 0.11f, 0.5f, 0.02f, 0.02f);
    glDisable(GL_POLYGON_STIPPLE);

    // The selected item pulses and ripples.
    glEnable(GL_TEXTURE_2D);
    bind_slot(0);
    const char* items[2] = {"Resume", " Quit"};
    const float rows[2] = {0.325f, 0.225f};
    for (int item = 0; item < 2; ++item) {
        const bool selected = item == pause_selection;
        if (selected) {
            const float p = 0.25f + 0.75f * std::fabs(std::sin(0.0025f * screen_time_f));
            set_diffuse_colour(p, p, p, 1.0f);
        } else {
            set_diffuse_colour(0.5f, 0.5f, 0.3f, 1.0f);
        }
        draw_text(items[item], selected, false, 0.355f, rows[item], 0.0075f, 0.0075f);
    }
}

void draw_game_over_overlay() {
    const int32_t t = end_fade.load(std::memory_order_relaxed);
    const float ft = static_cast<float>(t);
    // Over the ten seconds the picture fades towards a near-black blue.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    const float fade = 0.0001f * ft;
    set_diffuse_material(0.05f, 0.05f, 0.06666f, fade * fade);
    glLoadIdentity();
    band_quad(0.0f, 1.0f);

    // Bounces five times with a shrinking height and settles as the fade ends.
    const float b = fade * fade * fade * fade * std::fabs(std::sin(ft * RENDER_PI / 2000.0f));
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    set_diffuse_material(0.1f, 0.1f, 0.1f, 0.1f);
    band_quad(0.37f + b, 0.75f + b);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_STIPPLE);
    set_diffuse_colour(0.75f, 0.1f, 0.1f, 1.0f);

    const EndTexts texts = end_texts(level);
    if (texts.bonus != nullptr) {
        draw_text(texts.first, false, false, 0.11f, 0.6f + b, 0.00675f, 0.02f);
        draw_text(texts.second, false, false, 0.11f, 0.4f + b, 0.00675f, texts.second_row_pitch);
        // The bonus line does not bounce; it ripples.
        set_diffuse_material(0.9f, 0.9f, 0.9f, 1.0f);
        draw_text(texts.bonus, true, false, 0.28f, 0.5f, 0.008f, 0.01f);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse_colour);
    } else {
        draw_text(texts.first, false, false, 0.11f, 0.6f + b, 0.02f, 0.02f);
        draw_text(texts.second, false, false, 0.11f, 0.4f + b, 0.02f, 0.02f);
    }
    glDisable(GL_POLYGON_STIPPLE);
    glEnable(GL_TEXTURE_2D);
}

// Jumping white noise at the level change that clears over one and a half seconds.
void draw_level_change_noise() {
    const float t = static_cast<float>(level_freeze);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bind_slot(TEXTURE_SLOT_SPECKLE);
    set_diffuse_material(1.0f, 1.0f, 1.0f, 1.0f);
    glLoadIdentity();
    const float n = static_cast<float>(next_random());
    const float s = level_noise_offset(flash_settings.reduced_flash, 0.13f * n - std::floor(0.13f * n));
    glColor4f(1.0f, 1.0f, 1.0f, level_noise_alpha(flash_settings.reduced_flash, level_freeze,
                                                  std::pow(std::fmax(0.0f, std::sin(t * RENDER_PI / 3000.0f)), 0.25f)));
    recorder.begin(GL_QUADS, 4);
    recorder.tex(s, 0.0f); recorder.vertex(0.0f, 0.0f);
    recorder.tex(s, 1.0f); recorder.vertex(0.0f, 1.0f);
    recorder.tex(s + 1.0f, 1.0f); recorder.vertex(1.0f, 1.0f);
    recorder.tex(s + 1.0f, 0.0f); recorder.vertex(1.0f, 0.0f);
    recorder.end();
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}
