// src/frontend/backgrounds.cpp: the animated pictures behind the menu (tiles, picture sprites,
// title scan lines, noise veil) and behind the score table (corridor, piece rain, veil, panel,
// and the tint laid over the finished table). Pure functions of the screen clock, one spectrum
// value and piece_rain; nothing is kept between frames and nothing is allocated.
#include "frontend/backgrounds.h"

#include <GL/freeglut.h>

#include <cmath>

#include "audio/game_audio.h"
#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "gfx/meshes.h"
#include "gfx/textures.h"
#include "render/board_renderer.h"
#include "base/screen_state.h"

namespace {

void bind_texture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }

void bind_picture(const ImageTexture& picture) {
    bind_texture(picture.texture < 0 ? 0u : static_cast<uint32_t>(picture.texture));
}

// The share of the texture that the picture covers (0 when the picture is missing).
float picture_s(const ImageTexture& p) {
    return p.tex_width ? static_cast<float>(p.width) / static_cast<float>(p.tex_width) : 0.0f;
}

float fraction(float v) { return v - std::floor(v); }

void perspective_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
}

void orthographic_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 0.999, 0.0, 0.999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The speckle texture jumps sideways every frame; its strength swells and fades with v².
void draw_noise_veil(float t) {
    bind_texture(procedural_textures[TEXTURE_SLOT_SPECKLE]);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    const float v = 0.25f * std::cos(0.002f * t + spectrum_peaks[8]) + 0.75f * std::sin(0.0003f * t);
    set_material(0.875f, 0.875f, 0.875f, v * v);
    const float u = fraction(0.13f * t);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(u, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(u, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glTexCoord2f(u + 1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(u + 1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glEnd();
}

void flat_quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

// ---- menu -----------------------------------------------------------------------------------

// A checkerboard of 313 tiles, each lifted and tinted by two travelling waves.
void draw_tile_layer(int k, int32_t phase, float t) {
    bind_texture(procedural_textures[k + phase]);
    const float kf = static_cast<float>(k);
    glLoadIdentity();
    glTranslatef(0.1f * std::sin(kf + 0.00021f * t), 0.1f * std::sin(kf + 0.00031f * t), -1.0f);
    glRotatef(10.0f * std::sin(0.00011f * t), 0.0f, 0.0f, 1.0f);
    glRotatef(20.0f * std::sin(0.00041f * t), 0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j) {
            if (((i + j) & 1) != 0) continue;   // both even or both odd
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const float a = 0.1f * (std::sin(0.00012f * t + fi) + std::sin(0.00016f * t + fj));
            const float d = 1.5f * a;
            glColor4f(0.1f, 0.1f, 0.21f + a, 3.0f * a);   // alpha may go negative: GL clamps it
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(0.05f * fi, 0.05f * fj, -d);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(0.05f * fi, 0.05f * (fj + 1.0f), -d);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(0.05f * (fi + 1.0f), 0.05f * (fj + 1.0f), -d);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(0.05f * (fi + 1.0f), 0.05f * fj, -d);
        }
    }
    glEnd();
}

// Twenty dim, swaying copies of the logo or the partner picture, changing 100 ms apart. Each
// covers most of the screen and magnifies its picture more than twice, so every fragment takes
// the magnification filter: plain linear filtering for minification gives the same picture
// without the renderer weighing mipmap levels per pixel, and the sprites are most of the
// menu's fill.
GLint kept_filters[2] = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR};

// Plain linear minification for the sprite pictures, or (restore) what they had before.
void set_sprite_filters(bool restore) {
    for (int n = 0; n < 2; ++n) {
        if (intro_images[n].texture < 0) continue;
        bind_picture(intro_images[n]);
        if (!restore) glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &kept_filters[n]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, restore ? kept_filters[n] : GL_LINEAR);
    }
}

void draw_picture_sprites(float t) {
    const bool plain_filters = cube_path() == CUBE_PATH_BATCHED;
    if (plain_filters) set_sprite_filters(false);
    for (int k = 10; k <= 29; ++k) {
        const uint32_t offset = 1000u + 100u * static_cast<uint32_t>(k - 10);
        const float kk = 0.1f * static_cast<float>(k);
        glLoadIdentity();
        const ImageTexture* picture = &intro_images[0];
        if ((offset + screen_time) % 15000u <= 7500u) {
            glTranslatef(0.0f, -0.05f, 0.0f);
            picture = &intro_images[1];
        }
        bind_picture(*picture);
        glTranslatef(0.05f * std::sin(0.0004f * t + kk), 0.25f + 0.05f * std::sin(0.0005f * t + kk), -1.0f);
        glRotatef(10.0f * std::sin(0.00064f * t + kk), 0.0f, 0.0f, 1.0f);
        const float s = std::pow(0.175f * static_cast<float>(k), 0.25f);
        glScalef(0.66665f * s + 0.05f * std::sin(0.0006f * t + kk), 0.5f * s + 0.04f * std::sin(0.00053f * t + kk),
                 1.0f);
        glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
        draw_picture_quad(*picture);
    }
    if (plain_filters) set_sprite_filters(true);
}

// Ten ghosted copies of the title, each picture row its own strip three quarters of a row high,
// pushed back by a slow wave running down the picture.
void draw_title_scan_lines(float t) {
    const uint32_t h = title_image.height;
    if (h == 0) return;
    const float hf = static_cast<float>(h);
    const float ps = picture_s(title_image);
    const float th = title_image.tex_height ? static_cast<float>(title_image.tex_height) : 1.0f;
    for (int k = 0; k <= 9; ++k) {
        const float kk = 0.1f * static_cast<float>(k);
        glLoadIdentity();
        bind_picture(title_image);
        glTranslatef(0.0f, 0.25f, -1.0f);
        glRotatef(3.0f * std::sin(0.00044f * t + kk), 0.2f * std::sin(0.00024f * t + kk),
                  0.2f * std::sin(0.00033f * t + kk), 1.0f);
        if (k < 3) {
            const float s = std::sqrt(1.0f + kk);
            glScalef(0.66665f * s, 0.4f * s, 1.0f);
        } else {
            glScalef(0.66665f, 0.4f, 1.0f);
        }
        glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
        glBegin(GL_QUADS);
        for (uint32_t l = 0; l < h; ++l) {
            const float lf = static_cast<float>(l);
            const float z = 0.1f * (std::sin(0.00033f * t + 0.04f * lf) - 1.0f) +
                            0.05f * (std::sin(0.00043f * t + 0.04f * lf) - 1.0f);
            const float top = 0.5f - lf / hf;
            const float bottom = 0.5f - (lf + 0.75f) / hf;
            glTexCoord2f(0.0f, lf / th);
            glVertex3f(-0.5f, top, z);
            glTexCoord2f(0.0f, (lf + 1.0f) / th);
            glVertex3f(-0.5f, bottom, z);
            glTexCoord2f(ps, (lf + 1.0f) / th);
            glVertex3f(0.5f, bottom, z);
            glTexCoord2f(ps, lf / th);
            glVertex3f(0.5f, top, z);
        }
        glEnd();
    }
}

// ---- score table ------------------------------------------------------------------------------

// Rails on a ceiling and a floor fading into the distance, and cross bars that come towards
// the viewer one unit a second and repeat every second. Four passes of wide dim lines under
// narrow bright ones make the glow.
void draw_corridor(float t) {
    const float f = fraction(0.001f * t);
    for (int d = 0; d <= 3; ++d) {
        glLineWidth(2.0f + 2.0f * static_cast<float>(d));
        const float e = 0.25f / static_cast<float>(d + 1);
        glBegin(GL_LINES);
        for (int i = -15; i <= 15; ++i) {
            const float x = 0.3f * static_cast<float>(i);
            glColor3f(e, e, e);
            glVertex3f(x, 1.0f, 0.0f);
            glColor3f(0.0f, 0.0f, 0.0f);
            glVertex3f(x, 1.0f, -10.0f);
            glColor3f(e, e, e);
            glVertex3f(x, -2.0f, 0.0f);
            glColor3f(0.0f, 0.0f, 0.0f);
            glVertex3f(x, -2.0f, -10.0f);
        }
        for (int i = -10; i <= -3; ++i) {
            const float z = static_cast<float>(i) + f;
            const float g = e * (1.0f + z / 10.0f);
            glColor3f(g, g, g);
            glVertex3f(-8.0f, -2.0f, z);
            glVertex3f(8.0f, -2.0f, z);
            glVertex3f(-8.0f, 1.0f, z);
            glVertex3f(8.0f, 1.0f, z);
        }
        glEnd();
    }
}

// Each piece tumbles in the phase of its own timer; the whole rain sways together.
void draw_piece_rain(float t) {
    begin_cube_batch();
    for (const RainPiece& piece : piece_rain) {
        glLoadIdentity();
        glRotatef(10.0f * std::sin(0.0004f * t) + 5.0f * std::sin(0.0005f * t), 0.0f, 0.0f, 1.0f);
        glTranslatef(piece.x, piece.y, -1.5f - piece.z);
        glScalef(1.5f, 1.5f, 1.5f);
        const float spin = static_cast<float>(static_cast<uint32_t>(piece.timer));
        glRotatef(30.0f * std::sin(0.001f * spin), 0.5f * std::sin(0.003f * spin), 0.5f * std::cos(0.003f * spin),
                  1.0f);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                glPushMatrix();
                glTranslatef(0.05f * static_cast<float>(c), 0.05f * static_cast<float>(r), 0.0f);
                glRotatef(20.0f * std::sin(0.003f * spin + 0.2f * static_cast<float>(r)),
                          0.1f * std::sin(0.001f * spin), 1.0f, 0.1f * std::sin(0.0021f * spin));
                const int32_t v = piece.shape[r * 4 + c];
                if (has_block_colour(v)) {
                    bind_texture(procedural_textures[v - 1]);
                    set_material(BLOCK_COLOURS[v][0], BLOCK_COLOURS[v][1], BLOCK_COLOURS[v][2], BLOCK_COLOURS[v][3]);
                    draw_cube(0.045f);
                }
                glPopMatrix();
            }
        }
    }
    end_cube_batch();
}

}  // namespace

void draw_menu_background() {
    const float t = screen_time_f;
    const int32_t phase = menu_phase(screen_time);
    perspective_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    set_material(1.0f, 1.0f, 1.0f, 1.0f);

    for (int k = 0; k < 4; ++k) draw_tile_layer(k, phase, t);
    draw_picture_sprites(t);
    draw_title_scan_lines(t);

    glEnable(GL_LIGHTING);
    orthographic_view();
    draw_noise_veil(t);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void draw_scores_background() {
    const float t = screen_time_f;
    perspective_view();
    glLoadIdentity();
    glRotatef(6.0f * std::sin(0.0004f * t) + 3.0f * std::sin(0.0005f * t), 0.0f, 0.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    draw_corridor(t);
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);

    draw_piece_rain(t);

    orthographic_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    draw_noise_veil(t);
    // The panel darkens the area of the table rows.
    glDisable(GL_TEXTURE_2D);
    set_material(0.3f, 0.3f, 0.3f, 0.1f);
    flat_quad(0.075f, 0.05f, 0.92f, 0.76f);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void draw_scores_tint() {
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    set_material(0.05f, 0.05f, 0.15f + 0.05f * std::sin(0.0009f * screen_time_f), 1.0f);
    flat_quad(0.0f, 0.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
