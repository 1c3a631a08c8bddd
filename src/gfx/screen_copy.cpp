// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/screen_copy.cpp: the texture the screen effects copy the finished picture into.
#include "gfx/textures.h"

#include <GL/gl.h>

#include "base/display_modes.h"
#include "base/settings.h"

// Allocates a blank texture sized for the window and publishes its name and size in these shared
// globals. A repeated call first deletes the texture of the call before, so the size can follow
// changed settings. It needs a current OpenGL context and leaves the new texture bound, with
// linear filtering and wrapping coordinates.
uint32_t screen_copy_texture = 0;
int32_t max_texture_size = 0;
uint32_t screen_copy_width = 0;
uint32_t screen_copy_height = 0;

void create_screen_copy_texture() {
    if (screen_copy_texture != 0) {
        const GLuint name = screen_copy_texture;
        glDeleteTextures(1, &name);
        screen_copy_texture = 0;
    }
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    max_texture_size = max_size > 2048 ? 2048 : max_size;
    const uint32_t cap = max_texture_size > 0 ? static_cast<uint32_t>(max_texture_size) : 0;
    if (settings.fullscreen == 0) {
        screen_copy_width = screen_copy_height = cap;
    } else {
        // Doubling from 256 x 128 finds the smallest power of two that covers each window side. An
        // 800 x 600 window gives 1024 x 1024, which a cap of 512 would cut to 512 x 512.
        uint32_t w = 256, h = 128;
        while (static_cast<int64_t>(w) < settings.window_width) w <<= 1;
        while (static_cast<int64_t>(h) < settings.window_height) h <<= 1;
        screen_copy_width = w < cap ? w : cap;
        screen_copy_height = h < cap ? h : cap;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const size_t bytes = static_cast<size_t>(screen_copy_width) * screen_copy_height * 4;
    uint8_t* zeros = new uint8_t[bytes > 0 ? bytes : 1]();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, static_cast<GLsizei>(screen_copy_width),
                 static_cast<GLsizei>(screen_copy_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    delete[] zeros;
    screen_copy_texture = name;
}

