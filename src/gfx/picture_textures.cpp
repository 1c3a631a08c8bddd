// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/picture_textures.cpp: the pictures read from Data/GFX (title, intro, characters, the
// level backgrounds) as textures, the quad every picture is drawn on, and the filter swaps.
#include "gfx/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstring>

#include "base/display_modes.h"
#include "game/game_state.h"
#include "gfx/vertex_recorder.h"

ImageTexture title_image = {0, 0, 0, 0, -1};
ImageTexture intro_images[2] = {{0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}};
ImageTexture character_images[CHARACTER_IMAGE_COUNT];
ImageTexture level_image = {0, 0, 0, 0, -1};
uint32_t level_image_count = 0;
uint32_t picture_textures_made = 0;

namespace {

VertexRecorder recorder;   // the picture quad

bool file_exists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}


uint32_t texture_side(uint32_t size) {
    uint32_t side = 4;
    while (side < size && side < 0x80000000u) side <<= 1;   // no endless doubling past 2^31
    return side;
}

void picture_path(char* out, size_t size, const char* stem, uint32_t n) {
    std::snprintf(out, size, n < 10 ? "Data/GFX/%s0%u.jpg" : "Data/GFX/%s%u.jpg", stem, n);
}

// A picture that cannot be read leaves a warning on stderr and a 1 x 1 picture of the fill
// colour, so every texture stays valid and the game goes on without it.
ImageTexture load_picture(const char* path, uint32_t shift, uint8_t fill) {
    uint32_t width = 0, height = 0;
    uint8_t* pixels = read_jpeg(path, width, height);
    if (pixels == nullptr) std::fprintf(stderr, "kolvane 3000: could not read %s\n", path);
    return make_picture_texture(pixels, width, height, shift, fill);
}

}  // namespace

ImageTexture make_picture_texture(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t shift,
                                  uint8_t fill) {
    if (pixels == nullptr) width = height = 1;   // the whole texture keeps the fill colour
    if (shift > 8) shift = 8;                     // 8 already leaves nothing of a byte
    ImageTexture image;
    image.width = width;
    image.height = height;
    image.tex_width = texture_side(width);
    image.tex_height = texture_side(height);
    const size_t tex_bytes = static_cast<size_t>(image.tex_width) * image.tex_height * 4;
    uint8_t* buffer = new uint8_t[tex_bytes];
    std::memset(buffer, fill, tex_bytes);
    if (pixels != nullptr) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = pixels + static_cast<size_t>(y) * width * 3;
            uint8_t* out = buffer + static_cast<size_t>(y) * image.tex_width * 4;
            for (uint32_t x = 0; x < width; ++x) {
                out[0] = static_cast<uint8_t>(in[0] >> shift);
                out[1] = static_cast<uint8_t>(in[1] >> shift);
                out[2] = static_cast<uint8_t>(in[2] >> shift);
                in += 3;
                out += 4;
            }
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, static_cast<GLint>(image.tex_width),
                      static_cast<GLint>(image.tex_height), GL_BGRA, GL_UNSIGNED_BYTE, buffer);
    delete[] buffer;
    delete[] pixels;
    image.texture = static_cast<int32_t>(name);
    ++picture_textures_made;
    return image;
}

void load_level_image(int32_t level) {
    if (level_image.texture != -1) {
        const GLuint name = static_cast<GLuint>(level_image.texture);
        glDeleteTextures(1, &name);
        level_image.texture = -1;
    }
    // Unsigned on purpose: levels cycle through the pictures, level 1 always shows lvl00.
    // A count of 0 (never after a successful start) is treated as 1 rather than divided by.
    const uint32_t count = level_image_count > 0 ? level_image_count : 1;
    const uint32_t n = (static_cast<uint32_t>(level) - 1u) % count;
    char path[64];
    picture_path(path, sizeof path, "lvl", n);
    level_image = load_picture(path, 1, 0);
}


void load_start_up_pictures() {
    title_image = load_picture("Data/GFX/Kolvane3000.jpg", 2, 0);
    level_image.texture = -1;
    intro_images[0] = load_picture("Data/GFX/Qorb.jpg", 2, 0);
    intro_images[1] = load_picture("Data/GFX/Varnok.jpg", 2, 0);
    const char* stem = piller_mode ? "piller" : "driller";
    const uint8_t fill = piller_mode ? 255 : 0;
    char path[64];
    for (uint32_t i = 0; i < CHARACTER_IMAGE_COUNT; ++i) {
        picture_path(path, sizeof path, stem, i);
        character_images[i] = load_picture(path, 0, fill);
    }
}


// The length of the unbroken run lvl00, lvl01, ...: a gap ends it.
uint32_t count_level_images() {
    uint32_t count = 0;
    char path[64];
    for (;;) {
        picture_path(path, sizeof path, "lvl", count);
        if (!file_exists(path)) return count;
        ++count;
    }
}

int32_t swap_texture_filter(uint32_t which, int32_t filter) {
    GLint had = filter;
    glGetTexParameteriv(GL_TEXTURE_2D, which, &had);
    if (had != filter) glTexParameteri(GL_TEXTURE_2D, which, filter);
    return had;
}

int32_t swap_blended_mip_filter(int32_t nearer) {
    GLint had = GL_LINEAR;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &had);
    if (had == GL_LINEAR_MIPMAP_LINEAR) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearer);
    return had;
}


float picture_s(const ImageTexture& picture) {
    return picture.tex_width ? static_cast<float>(picture.width) / static_cast<float>(picture.tex_width) : 0.0f;
}

float picture_t(const ImageTexture& picture) {
    return picture.tex_height ? static_cast<float>(picture.height) / static_cast<float>(picture.tex_height) : 0.0f;
}

void picture_corners(const ImageTexture& picture, PictureCorner out[4]) {
    const float s = picture_s(picture), t = picture_t(picture);
    out[0] = {-0.5f, -0.5f, 0.0f, t};
    out[1] = {-0.5f, 0.5f, 0.0f, 0.0f};
    out[2] = {0.5f, 0.5f, s, 0.0f};
    out[3] = {0.5f, -0.5f, s, t};
}

void draw_picture_quad(const ImageTexture& picture) {
    PictureCorner corners[4];
    picture_corners(picture, corners);
    recorder.begin(GL_QUADS, 4);
    for (const PictureCorner& c : corners) {
        recorder.tex(c.s, c.t);
        recorder.vertex(c.x, c.y);
    }
    recorder.end();
}

