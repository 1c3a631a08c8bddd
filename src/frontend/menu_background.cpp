// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/menu_background.cpp: the animated picture behind the menu (tiles, picture sprites,
// title scan lines, noise veil). A pure function of the screen clock and one spectrum value;
// nothing is kept between frames and nothing is allocated.
#include "frontend/backgrounds.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "audio/game_audio.h"
#include "frontend/background_parts.h"
#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "gfx/textures.h"
#include "base/screen_state.h"

using namespace background;

namespace {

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
        if (restore) swap_texture_filter(GL_TEXTURE_MIN_FILTER, kept_filters[n]);
        else kept_filters[n] = swap_texture_filter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

// Draws the twenty sprites with whatever quad drawing the path uses.
template <typename DrawQuad>
void place_picture_sprites(float t, DrawQuad draw_quad) {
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
        draw_quad(*picture);
    }
}

void draw_picture_sprites(float t) { place_picture_sprites(t, draw_picture_quad); }

// Row l of the title's h strips: its depth swaying in two waves, its top and its bottom, a
// quarter of a row short so the strips show as scan lines. Both drawing paths place rows here.
void title_row(float t, float lf, float hf, float& z, float& top, float& bottom) {
    z = 0.1f * (std::sin(0.00033f * t + 0.04f * lf) - 1.0f) +
        0.05f * (std::sin(0.00043f * t + 0.04f * lf) - 1.0f);
    top = 0.5f - lf / hf;
    bottom = 0.5f - (lf + 0.75f) / hf;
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
            float z, top, bottom;
            title_row(t, lf, hf, z, top, bottom);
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

// ---- the game's path ----------------------------------------------------------------------
// The same pictures as above from vertex arrays in static storage (no immediate mode, nothing
// allocated per picture) and with less fill where the difference cannot be seen:
// - the tile layers sample the nearest mipmap level instead of blending two (the tiles are
//   minified about five times; the two pictures differ in the last bits);
// - the twenty sprites, which only add light and magnify their pictures more than twice, are
//   drawn at half the resolution into a texture that one pass adds to the screen;
// - the title strips are magnified or nearly so: plain linear filtering without mipmaps.

// A model-view matrix made on the CPU as glTranslatef, glRotatef and glScalef make it (column-
// major, as OpenGL keeps it), so that quads with transforms of their own go out in one draw: every
// draw costs the software renderer an allocation of its own, whatever its size.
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
    // The eye position of (x, y, z): the menu's transforms keep w at 1.
    void place(ArrayVertex& v, float x, float y, float z) const {
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
};



// The checkerboard is the same in all four layers (only matrix and texture differ): filled once
// a picture. Its waves depend on the row or on the column alone: 25 sines each, not 626.
constexpr int TILE_COUNT = 313;
ArrayVertex tile_vertices[TILE_COUNT * 4];

void fill_tile_vertices(float t) {
    float row_wave[25], column_wave[25];
    for (int n = 0; n < 25; ++n) {
        row_wave[n] = std::sin(0.00012f * t + static_cast<float>(n - 12));
        column_wave[n] = std::sin(0.00016f * t + static_cast<float>(n - 12));
    }
    ArrayVertex* v = tile_vertices;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -12; j <= 12; ++j) {
            if (((i + j) & 1) != 0) continue;
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const float a = 0.1f * (row_wave[i + 12] + column_wave[j + 12]);
            const float d = 1.5f * a;
            set_vertex(v[0], 0.05f * fi, 0.05f * fj, -d, 0.0f, 1.0f);
            set_vertex(v[1], 0.05f * fi, 0.05f * (fj + 1.0f), -d, 0.0f, 0.0f);
            set_vertex(v[2], 0.05f * (fi + 1.0f), 0.05f * (fj + 1.0f), -d, 1.0f, 0.0f);
            set_vertex(v[3], 0.05f * (fi + 1.0f), 0.05f * fj, -d, 1.0f, 1.0f);
            for (int n = 0; n < 4; ++n) {
                v[n].r = 0.1f;
                v[n].g = 0.1f;
                v[n].b = 0.21f + a;
                v[n].a = 3.0f * a;
            }
            v += 4;
        }
    }
}

void tile_layers_array(int32_t phase, float t) {
    fill_tile_vertices(t);
    const uint8_t* base = stream_vertices(tile_vertices, TILE_COUNT * 4);
    for (int k = 0; k < 4 && base != nullptr; ++k) {
        const uint32_t texture = procedural_textures[k + phase];
        // Only a pattern that blends two mipmap levels changes (one without mipmaps has none).
        bind_texture(texture);
        const int32_t kept = swap_blended_mip_filter(GL_LINEAR_MIPMAP_NEAREST);
        const float kf = static_cast<float>(k);
        glLoadIdentity();
        glTranslatef(0.1f * std::sin(kf + 0.00021f * t), 0.1f * std::sin(kf + 0.00031f * t), -1.0f);
        glRotatef(10.0f * std::sin(0.00011f * t), 0.0f, 0.0f, 1.0f);
        glRotatef(20.0f * std::sin(0.00041f * t), 0.0f, 1.0f, 0.0f);
        draw_streamed(GL_QUADS, base, TILE_COUNT * 4, true);
        swap_texture_filter(GL_TEXTURE_MIN_FILTER, kept);
    }
    release_vertex_buffer();
}

// The sprites at half resolution: a texture the size of half the view, drawn into through a
// framebuffer object, then laid over the view in one additive pass. Without framebuffer
// objects (before OpenGL 3.0 and without the extension) the sprites are drawn at full size.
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
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        const bool three = version != nullptr && version[0] >= '3' && version[0] <= '9';
        const bool extension = extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
        half_view.usable = three || extension ? 1 : 0;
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

// The twenty sprites in two draws, one per picture, placed on the CPU as the literal path's
// matrices place them. They only add light, so the order in which they are added does not
// matter.
void picture_sprites_merged(float t) {
    constexpr int SPRITES = 20;
    ArrayVertex quads[2][SPRITES * 4];
    int count[2] = {0, 0};
    for (int k = 10; k <= 29; ++k) {
        const uint32_t offset = 1000u + 100u * static_cast<uint32_t>(k - 10);
        const float kk = 0.1f * static_cast<float>(k);
        Transform placed;
        int n = 0;
        if ((offset + screen_time) % 15000u <= 7500u) {
            placed.translate(0.0f, -0.05f, 0.0f);
            n = 1;
        }
        placed.translate(0.05f * std::sin(0.0004f * t + kk), 0.25f + 0.05f * std::sin(0.0005f * t + kk), -1.0f);
        placed.rotate(10.0f * std::sin(0.00064f * t + kk), 0.0f, 0.0f, 1.0f);
        const float s = std::pow(0.175f * static_cast<float>(k), 0.25f);
        placed.scale(0.66665f * s + 0.05f * std::sin(0.0006f * t + kk), 0.5f * s + 0.04f * std::sin(0.00053f * t + kk),
                     1.0f);
        const ImageTexture& picture = intro_images[n];
        const float ps = picture_s(picture);
        const float pt = picture.tex_height ? static_cast<float>(picture.height) / static_cast<float>(picture.tex_height) : 0.0f;
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
        const float coords[4][2] = {{0.0f, pt}, {0.0f, 0.0f}, {ps, 0.0f}, {ps, pt}};
        for (int c = 0; c < 4; ++c) {
            ArrayVertex& v = quads[n][count[n]++];
            v = ArrayVertex{};
            v.s = coords[c][0];
            v.t = coords[c][1];
            placed.place(v, corners[c][0], corners[c][1], 0.0f);
        }
    }
    glLoadIdentity();
    glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
    for (int n = 0; n < 2; ++n) {
        if (count[n] == 0) continue;
        bind_picture(intro_images[n]);
        draw_vertex_array(GL_QUADS, quads[n], count[n], false);
    }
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

void picture_sprites_array(float t) {
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    const int w = (view[2] + 1) / 2, h = (view[3] + 1) / 2;
    set_sprite_filters(false);
    if (!sprites_magnified_at_half(view[2], view[3]) || !framebuffers_available() || w <= 0 || h <= 0 ||
        !fit_half_view(w, h)) {
        picture_sprites_merged(t);
        set_sprite_filters(true);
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
    picture_sprites_merged(t);
    set_sprite_filters(true);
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
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const float coords[4][2] = {{0.0f, 0.0f}, {0.0f, u}, {s, u}, {s, 0.0f}};
    draw_array_quad(corners, coords);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// One copy's strips: the same for all ten copies (only the matrix differs), filled once.
constexpr uint32_t MAX_TITLE_ROWS = 2048;
ArrayVertex title_vertices[MAX_TITLE_ROWS * 4];

void title_scan_lines_array(float t) {
    const uint32_t h = title_image.height;
    if (h == 0) return;
    if (h > MAX_TITLE_ROWS) {   // taller than any texture this game makes: the literal way
        draw_title_scan_lines(t);
        return;
    }
    const float hf = static_cast<float>(h);
    const float ps = picture_s(title_image);
    const float th = title_image.tex_height ? static_cast<float>(title_image.tex_height) : 1.0f;
    for (uint32_t l = 0; l < h; ++l) {
        const float lf = static_cast<float>(l);
        float z, top, bottom;
        title_row(t, lf, hf, z, top, bottom);
        ArrayVertex* v = &title_vertices[l * 4];
        set_vertex(v[0], -0.5f, top, z, 0.0f, lf / th);
        set_vertex(v[1], -0.5f, bottom, z, 0.0f, (lf + 1.0f) / th);
        set_vertex(v[2], 0.5f, bottom, z, ps, (lf + 1.0f) / th);
        set_vertex(v[3], 0.5f, top, z, ps, lf / th);
    }
    // The nearest copy spans about 0.6 of the view's width, the farthest strips 1.3 times less:
    // plain linear filtering where they are magnified or shrunk by at most 1.5, mipmaps below.
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    const bool plain = static_cast<float>(view[2]) >= 1.43f * static_cast<float>(title_image.width);
    const uint32_t texture = title_image.texture < 0 ? 0u : static_cast<uint32_t>(title_image.texture);
    GLint kept = 0;
    if (plain) kept = swap_min_filter(texture, GL_LINEAR);
    bind_texture(texture);
    // The ten copies placed on the CPU and sent in one draw; they only add light.
    const int per_copy = static_cast<int>(h * 4);
    const StreamSpan span = stream_reserve(static_cast<uint32_t>(10 * per_copy) * sizeof(ArrayVertex));
    if (span.data != nullptr) {
        ArrayVertex* out = reinterpret_cast<ArrayVertex*>(span.data);
        for (int k = 0; k <= 9; ++k) {
            const float kk = 0.1f * static_cast<float>(k);
            Transform copy;
            copy.translate(0.0f, 0.25f, -1.0f);
            copy.rotate(3.0f * std::sin(0.00044f * t + kk), 0.2f * std::sin(0.00024f * t + kk),
                        0.2f * std::sin(0.00033f * t + kk), 1.0f);
            if (k < 3) {
                const float s = std::sqrt(1.0f + kk);
                copy.scale(0.66665f * s, 0.4f * s, 1.0f);
            } else {
                copy.scale(0.66665f, 0.4f, 1.0f);
            }
            for (int n = 0; n < per_copy; ++n, ++out) {
                const ArrayVertex& v = title_vertices[n];
                *out = v;
                copy.place(*out, v.x, v.y, v.z);
            }
        }
        glLoadIdentity();
        glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
        draw_streamed(GL_QUADS, static_cast<const uint8_t*>(stream_use(span)), 10 * per_copy, false);
    }
    release_vertex_buffer();
    if (plain) swap_min_filter(texture, kept);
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

    const bool literal = cube_path() == CUBE_PATH_LITERAL;
    if (literal) {
        if (layer_drawn(LAYER_TILES))
            for (int k = 0; k < 4; ++k) draw_tile_layer(k, phase, t);
        if (layer_drawn(LAYER_SPRITES)) draw_picture_sprites(t);
        if (layer_drawn(LAYER_TITLE)) draw_title_scan_lines(t);
    } else {
        if (layer_drawn(LAYER_TILES)) tile_layers_array(phase, t);
        // The sprites' and the title's fragments all have alpha 1 (opaque pictures, colours of
        // alpha 1), so dst + src * 1 is what GL_ONE, GL_SRC_ALPHA makes of them, pixel for pixel;
        // the software renderer then leaves out the multiply by alpha, a fifth of the title's cost.
        glBlendFunc(GL_ONE, GL_ONE);
        if (layer_drawn(LAYER_SPRITES)) picture_sprites_array(t);
        if (layer_drawn(LAYER_TITLE)) title_scan_lines_array(t);
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    }

    glEnable(GL_LIGHTING);
    orthographic_view();
    if (layer_drawn(LAYER_VEIL)) draw_veil_layer(t, literal);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
