// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/menu_background.cpp: the animated picture behind the menu (tiles, picture sprites,
// title scan lines, noise veil), described once for whichever back-end draws it. A pure function
// of the screen clock and one spectrum value; nothing is kept between frames and nothing is
// allocated.
#include "frontend/backgrounds.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/screen_state.h"
#include "frontend/background_parts.h"
#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "gfx/draw_backend.h"
#include "gfx/draw_buffers.h"
#include "gfx/picture_layers.h"
#include "gfx/textures.h"

using namespace background;

namespace {

// A model-view matrix made on the CPU as glTranslatef, glRotatef and glScalef make it (column-
// major, as OpenGL keeps it), so that quads with transforms of their own go out in one batch:
// every draw costs the software renderer an allocation of its own, whatever its size.
struct Transform {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void multiply(const float r[16]) {
        float out[16];
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                out[c * 4 + row] = m[row] * r[c * 4] + m[4 + row] * r[c * 4 + 1] + m[8 + row] * r[c * 4 + 2] +
                                   m[12 + row] * r[c * 4 + 3];
        std::memcpy(m, out, sizeof m);
    }
    void translate(float x, float y, float z) {
        const float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        multiply(r);
    }
    void scale(float x, float y, float z) {
        const float r[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
        multiply(r);
    }
    // Degrees about the axis (x, y, z), which need not have unit length.
    void rotate(float degrees, float x, float y, float z) {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length == 0.0f) return;
        x /= length;
        y /= length;
        z /= length;
        const float a = degrees * 0.017453292519943295f;
        const float c = std::cos(a), s = std::sin(a), k = 1.0f - c;
        const float r[16] = {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
                             x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
                             x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                             0,                 0,                 0,                 1};
        multiply(r);
    }
    // `v` with its position carried to the eye: the menu's transforms keep w at 1.
    DrawVertex placed(DrawVertex v) const {
        const float x = v.x, y = v.y, z = v.z;
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
        return v;
    }
};

// ---- tiles ----------------------------------------------------------------------------------
// A checkerboard of 313 tiles, each lifted and tinted by two travelling waves, in four layers
// that drift and turn differently; when the phase changes every layer takes the next pattern.
// The checkerboard is the same in all four layers (only matrix and texture differ), so it is
// written once a picture and drawn four times. Its waves depend on the row or on the column
// alone: 25 sines each, not 626. The tiles are minified about five times, so reading the nearer
// mipmap level alone cannot be told from blending two.
constexpr int TILE_COUNT = 313;

void draw_tiles(int32_t phase, float t) {
    float row_wave[25], column_wave[25];
    for (int n = 0; n < 25; ++n) {
        row_wave[n] = std::sin(0.00012f * t + static_cast<float>(n - 12));
        column_wave[n] = std::sin(0.00016f * t + static_cast<float>(n - 12));
    }
    PlacedBatch tiles;
    DrawVertex* v = tiles.begin(GL_QUADS, TILE_COUNT * 4, DETAIL_NEARER_LEVEL);
    if (v == nullptr) return;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j) {
            if (((i + j) & 1) != 0) continue;   // both even or both odd
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const float a = 0.1f * (row_wave[i + 12] + column_wave[j + 12]);
            const float d = 1.5f * a;
            const float colour[4] = {0.1f, 0.1f, 0.21f + a, 3.0f * a};   // alpha may go negative: GL clamps it
            *v++ = flat_vertex(0.05f * fi, 0.05f * fj, -d, 0.0f, 1.0f, colour);
            *v++ = flat_vertex(0.05f * fi, 0.05f * (fj + 1.0f), -d, 0.0f, 0.0f, colour);
            *v++ = flat_vertex(0.05f * (fi + 1.0f), 0.05f * (fj + 1.0f), -d, 1.0f, 0.0f, colour);
            *v++ = flat_vertex(0.05f * (fi + 1.0f), 0.05f * fj, -d, 1.0f, 1.0f, colour);
        }
    }
    tiles.end(TILE_COUNT * 4);
    for (int k = 0; k < 4; ++k) {
        bind_texture(procedural_textures[k + phase]);
        const float kf = static_cast<float>(k);
        glLoadIdentity();
        glTranslatef(0.1f * std::sin(kf + 0.00021f * t), 0.1f * std::sin(kf + 0.00031f * t), -1.0f);
        glRotatef(10.0f * std::sin(0.00011f * t), 0.0f, 0.0f, 1.0f);
        glRotatef(20.0f * std::sin(0.00041f * t), 0.0f, 1.0f, 0.0f);
        tiles.draw();
    }
}

// ---- sprites --------------------------------------------------------------------------------
// Twenty dim, swaying copies of the logo or the partner picture, changing 100 ms apart, placed on
// the CPU into one batch per picture: they only add light, so the order in which they are added
// does not matter. Each covers most of the screen and magnifies its picture more than twice, so
// plain linear minification gives the same picture without weighing mipmap levels per pixel.
void draw_sprite_batches(float t) {
    constexpr int SPRITES = 20;
    Transform sway[SPRITES];
    int picture_of[SPRITES];
    for (int k = 10; k <= 29; ++k) {
        const uint32_t offset = 1000u + 100u * static_cast<uint32_t>(k - 10);
        const float kk = 0.1f * static_cast<float>(k);
        Transform& m = sway[k - 10];
        picture_of[k - 10] = 0;
        if ((offset + screen_time) % 15000u <= 7500u) {
            m.translate(0.0f, -0.05f, 0.0f);
            picture_of[k - 10] = 1;
        }
        m.translate(0.05f * std::sin(0.0004f * t + kk), 0.25f + 0.05f * std::sin(0.0005f * t + kk), -1.0f);
        m.rotate(10.0f * std::sin(0.00064f * t + kk), 0.0f, 0.0f, 1.0f);
        const float s = std::pow(0.175f * static_cast<float>(k), 0.25f);
        m.scale(0.66665f * s + 0.05f * std::sin(0.0006f * t + kk), 0.5f * s + 0.04f * std::sin(0.00053f * t + kk),
                1.0f);
    }
    glLoadIdentity();
    glColor4f(0.1f, 0.1f, 0.1f, 1.0f);   // every sprite's one colour
    for (int n = 0; n < 2; ++n) {
        // The whole picture, upright: the picture quad.
        PictureCorner picture[4];
        picture_corners(intro_images[n], picture);
        DrawVertex corners[4];
        for (int c = 0; c < 4; ++c)
            corners[c] = flat_vertex(picture[c].x, picture[c].y, 0.0f, picture[c].s, picture[c].t);
        PlacedBatch sprites;
        DrawVertex* v = sprites.begin(GL_QUADS, SPRITES * 4, DETAIL_MAGNIFIED, COLOUR_CURRENT);
        if (v == nullptr) return;
        int32_t count = 0;
        for (int k = 0; k < SPRITES; ++k) {
            if (picture_of[k] != n) continue;
            for (const DrawVertex& corner : corners) v[count++] = sway[k].placed(corner);
        }
        sprites.end(count);
        bind_picture(intro_images[n]);
        sprites.draw();
    }
}

// The sprites at half resolution, where the back-end offers it: a texture the size of half the
// view, drawn into through a framebuffer object, then added to the view in one pass. Without
// framebuffer objects (before OpenGL 3.0 and without the extension) they are drawn at full size.
struct HalfView {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int tex_width = 0, tex_height = 0;
    int usable = -1;   // -1 not yet asked, 0 no framebuffer objects, 1 ready
};
HalfView half_view;

bool framebuffers_available() {
    if (half_view.usable < 0) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const bool three = version != nullptr && version[0] >= '3' && version[0] <= '9';
        half_view.usable = three || has_gl_extension("GL_ARB_framebuffer_object") ? 1 : 0;
        if (half_view.usable) {
            glGenTextures(1, &half_view.texture);
            glGenFramebuffers(1, &half_view.framebuffer);
        }
    }
    return half_view.usable == 1;
}

// Makes the texture at least w x h; it grows only when the window does.
bool fit_half_view(int w, int h) {
    if (w <= half_view.tex_width && h <= half_view.tex_height) return true;
    bind_texture(half_view.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, half_view.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, half_view.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        half_view.usable = 0;
        return false;
    }
    half_view.tex_width = w;
    half_view.tex_height = h;
    return true;
}

// Half the view still magnifies both pictures (or nearly): the smallest sprite spans about
// 0.649 of the view's width and 0.646 of its height. A smaller window draws them at full size.
bool sprites_magnified_at_half(int view_width, int view_height) {
    for (const ImageTexture& picture : intro_images) {
        if (0.3245f * static_cast<float>(view_width) < 0.9f * static_cast<float>(picture.width)) return false;
        if (0.323f * static_cast<float>(view_height) < 0.9f * static_cast<float>(picture.height)) return false;
    }
    return true;
}

void draw_sprites(float t) {
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    const int w = (view[2] + 1) / 2, h = (view[3] + 1) / 2;
    if (!draw_backend().traits.added_light_at_half_size || !sprites_magnified_at_half(view[2], view[3]) ||
        !framebuffers_available() || w <= 0 || h <= 0 || !fit_half_view(w, h)) {
        draw_sprite_batches(t);
        return;
    }
    GLint drawn_framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, half_view.framebuffer);
    glViewport(0, 0, w, h);
    float clear_colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    draw_sprite_batches(t);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn_framebuffer));
    glViewport(view[0], view[1], view[2], view[3]);

    // The sprites only add light (their pictures are opaque), so their sum added now is what
    // twenty passes would have added.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    bind_texture(half_view.texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float s = static_cast<float>(w) / static_cast<float>(half_view.tex_width);
    const float u = static_cast<float>(h) / static_cast<float>(half_view.tex_height);
    const float coords[4][2] = {{0.0f, 0.0f}, {0.0f, u}, {s, u}, {s, 0.0f}};
    flat_quad(0.0f, 0.0f, 1.0f, 1.0f, coords);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// ---- title ----------------------------------------------------------------------------------
// Ten ghosted copies of the title, each picture row its own strip three quarters of a row high,
// pushed back by a slow wave running down the picture; the copies differ only in their small
// rotations (and the first three in size). One copy's strips are made once and the ten copies
// placed on the CPU, in one batch for every TITLE_ROWS rows of the picture.
constexpr uint32_t TITLE_ROWS = 1024;
DrawVertex title_strips[TITLE_ROWS * 4];

void draw_title(float t) {
    const uint32_t h = title_image.height;
    if (h == 0) return;
    const float hf = static_cast<float>(h);
    const float ps = picture_s(title_image);
    const float th = title_image.tex_height ? static_cast<float>(title_image.tex_height) : 1.0f;
    // The nearest copy spans about 0.6 of the view's width, the farthest strips 1.3 times less:
    // plain linear filtering where they are magnified or shrunk by at most 1.5, mipmaps below.
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    const bool magnified = static_cast<float>(view[2]) >= 1.43f * static_cast<float>(title_image.width);
    Transform copies[10];
    for (int k = 0; k <= 9; ++k) {
        const float kk = 0.1f * static_cast<float>(k);
        Transform& copy = copies[k];
        copy.translate(0.0f, 0.25f, -1.0f);
        copy.rotate(3.0f * std::sin(0.00044f * t + kk), 0.2f * std::sin(0.00024f * t + kk),
                    0.2f * std::sin(0.00033f * t + kk), 1.0f);
        if (k < 3) {
            const float s = std::sqrt(1.0f + kk);
            copy.scale(0.66665f * s, 0.4f * s, 1.0f);
        } else {
            copy.scale(0.66665f, 0.4f, 1.0f);
        }
    }
    glLoadIdentity();
    bind_picture(title_image);
    // One grey for every strip: given to each vertex instead, it would be interpolated across
    // the tilted strips and come out a step or two off in places.
    glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
    for (uint32_t first = 0; first < h; first += TITLE_ROWS) {
        const uint32_t rows = std::min(TITLE_ROWS, h - first);
        for (uint32_t r = 0; r < rows; ++r) {
            const float lf = static_cast<float>(first + r);
            const float z = 0.1f * (std::sin(0.00033f * t + 0.04f * lf) - 1.0f) +
                            0.05f * (std::sin(0.00043f * t + 0.04f * lf) - 1.0f);
            const float top = 0.5f - lf / hf, bottom = 0.5f - (lf + 0.75f) / hf;
            DrawVertex* v = &title_strips[r * 4];
            v[0] = flat_vertex(-0.5f, top, z, 0.0f, lf / th);
            v[1] = flat_vertex(-0.5f, bottom, z, 0.0f, (lf + 1.0f) / th);
            v[2] = flat_vertex(0.5f, bottom, z, ps, (lf + 1.0f) / th);
            v[3] = flat_vertex(0.5f, top, z, ps, lf / th);
        }
        const int32_t per_copy = static_cast<int32_t>(rows * 4);
        PlacedBatch strips;
        DrawVertex* out =
            strips.begin(GL_QUADS, 10 * per_copy, magnified ? DETAIL_MAGNIFIED : DETAIL_AS_MADE, COLOUR_CURRENT);
        if (out == nullptr) return;
        for (const Transform& copy : copies)
            for (int32_t n = 0; n < per_copy; ++n) *out++ = copy.placed(title_strips[n]);
        strips.end(10 * per_copy);
        strips.draw();
    }
}

}  // namespace

void draw_menu_background() {
    const float t = screen_time_f;
    perspective_view();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (layer_drawn(LAYER_TILES)) draw_tiles(menu_phase(screen_time), t);
    // The sprites' and the title's fragments all have alpha 1 (opaque pictures, colours of
    // alpha 1), so dst + src * 1 is what GL_ONE, GL_SRC_ALPHA makes of them, pixel for pixel;
    // the software renderer then leaves out the multiply by alpha, a fifth of the title's cost.
    glBlendFunc(GL_ONE, GL_ONE);
    if (layer_drawn(LAYER_SPRITES)) draw_sprites(t);
    if (layer_drawn(LAYER_TITLE)) draw_title(t);

    glEnable(GL_LIGHTING);
    orthographic_view();
    if (layer_drawn(LAYER_VEIL)) noise_veil(t, true);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
