// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/textures.cpp: the fixed OpenGL state, the procedural textures, the picture textures
// from Data/GFX and the screen copy texture.
#include "gfx/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "base/display_modes.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"
#include "gfx/vertex_recorder.h"

// Builds the textures and the fixed OpenGL state that drawing code relies on. setup_graphics needs
// a current context and runs first: it sets the state, computes the procedural textures, makes the
// screen copy texture, loads the lasting pictures and counts the level pictures. load_level_image
// depends on that count and swaps one shared level texture. A picture passes from file to pixels
// to a padded power-of-two texture, and draw_picture_quad uses the recorded sizes to leave the
// padding out. Functions that make a texture leave it bound.
ImageTexture title_image = {0, 0, 0, 0, -1};
ImageTexture intro_images[2] = {{0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}};
ImageTexture character_images[CHARACTER_IMAGE_COUNT];
// A texture of -1 means that no level picture is loaded, so load_level_image has nothing to
// delete.
ImageTexture level_image = {0, 0, 0, 0, -1};
uint32_t level_image_count = 0;
// Counts textures made, not textures alive: load_level_image deletes the old one without lowering
// it.
uint32_t picture_textures_made = 0;
uint32_t procedural_textures[PROCEDURAL_TEXTURE_COUNT];
// A copy of the last procedural slot as uploaded: four bytes per pixel, three equal greys and a
// zero.
uint8_t cloud_pixels[CLOUD_SIZE * CLOUD_SIZE * 4];
uint32_t screen_copy_texture = 0;
int32_t max_texture_size = 0;
uint32_t screen_copy_width = 0;
uint32_t screen_copy_height = 0;

// One table per pattern texture: each factor covers a 32 x 32 block of the texture, rows from
// texture row 0. Factor 2 gives 96..127, 1 gives 48..63, 3 gives 144..191, 4 gives 192..255.
const uint32_t pattern_table[PATTERN_COUNT][8][8] = {
    {{2,2,2,2,2,2,2,2}, {2,3,3,3,3,3,3,2}, {2,3,2,2,2,2,3,2}, {2,3,2,2,2,2,3,2},
     {2,3,2,2,2,2,3,2}, {2,3,2,2,2,2,3,2}, {2,3,3,3,3,3,3,2}, {2,2,2,2,2,2,2,2}},
    {{1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,4,4,1,1,1},
     {1,1,1,4,4,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,0,0,3,3,3},
     {3,3,3,0,0,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
    {{4,4,4,4,4,4,4,4}, {4,4,4,4,4,4,4,4}, {4,4,0,0,0,0,4,4}, {4,4,0,0,0,0,4,4},
     {4,4,0,0,0,0,4,4}, {4,4,0,0,0,0,4,4}, {4,4,4,4,4,4,4,4}, {4,4,4,4,4,4,4,4}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,4,4,3,3,3,3}, {3,3,4,4,3,3,3,3},
     {3,3,3,3,4,4,3,3}, {3,3,3,3,4,4,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
    {{1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}, {1,1,2,2,2,2,1,1}, {1,1,2,1,1,2,1,1},
     {1,1,2,1,1,2,1,1}, {1,1,2,2,2,2,1,1}, {1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1}},
    {{3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,4,4,3,3,3},
     {3,3,3,4,4,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}, {3,3,3,3,3,3,3,3}},
};

// --- noise -----------------------------------------------------------------------------------

namespace {

VertexRecorder recorder;   // the primitives below, on either path

// A repeatable pseudo-random value for a lattice point: the fractional part of a weighted sum of
// its coordinates. Cells that share a corner compute the same value there, which keeps the noise
// continuous across cell borders.
double lattice(double i, double j, double k) {
    const double v = i * static_cast<double>(NOISE_WEIGHT_X) + j * static_cast<double>(NOISE_WEIGHT_Y) +
                     k * static_cast<double>(NOISE_WEIGHT_Z);
    return v - std::floor(v);
}

double lerp(double a, double b, double f) { return a * (1.0 - f) + b * f; }

}  // namespace

// Plain trilinear interpolation of the lattice values, no smoothing curve; amplitudes 0.5,
// 0.25, 0.125, 0.0625. Every lattice value is below 1, so the sum stays below 0.9375.
float cloud_noise(float x_in, float y_in, float z_in) {
    double x = x_in, y = y_in, z = z_in;
    double sum = 0.0;
    double a = 0.5;
    do {
        // floor rather than truncation keeps the fraction in 0 to 1 for negative input too: y =
        // -0.25 gives cell -1 and fraction 0.75. The cloud texture does pass negative y values.
        const double X = std::floor(x), Y = std::floor(y), Z = std::floor(z);
        const double fx = x - X, fy = y - Y, fz = z - Z;
        // The eight corners of the cell are reduced along x to four values, named by their y and z
        // offsets, then along y to two and along z to one.
        const double x00 = lerp(lattice(X, Y, Z), lattice(X + 1, Y, Z), fx);
        const double x10 = lerp(lattice(X, Y + 1, Z), lattice(X + 1, Y + 1, Z), fx);
        const double x01 = lerp(lattice(X, Y, Z + 1), lattice(X + 1, Y, Z + 1), fx);
        const double x11 = lerp(lattice(X, Y + 1, Z + 1), lattice(X + 1, Y + 1, Z + 1), fx);
        sum += a * lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
        a *= 0.5;
        // Each octave samples the lattice twice as finely at half the weight. The loop ends after
        // the fourth, when a reaches 0.03125.
        x *= 2.0;
        y *= 2.0;
        z *= 2.0;
    } while (a > 0.03125);
    float result = static_cast<float>(sum);
    // Rounding to float must not lift a sum just below the bound onto it.
    if (result >= 0.9375f) result = std::nextafter(0.9375f, 0.0f);
    return result;
}

// --- picture textures ------------------------------------------------------------------------

namespace {

// The smallest power of two, at least 4, that holds size: 1 gives 4, 512 stays 512 and 640 gives
// 1024.
uint32_t texture_side(uint32_t size) {
    uint32_t side = 4;
    while (side < size && side < 0x80000000u) side <<= 1;   // no endless doubling past 2^31
    return side;
}

// Numbers below 10 get a leading zero: stem lvl gives lvl07.jpg for 7 and lvl12.jpg for 12. The
// counting and the loading of level pictures both build their names here, so they agree on which
// file a number means.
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

// Takes ownership of pixels, which must come from new[] and hold width * height * 3 bytes; the
// caller must not touch them afterwards. Null is allowed and yields a 4 x 4 texture of the fill
// value that counts as a 1 x 1 picture.
ImageTexture make_picture_texture(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t shift,
                                  uint8_t fill) {
    if (pixels == nullptr) width = height = 1;   // the whole texture keeps the fill colour
    // The shift darkens the picture by halving each channel that many times: with shift 2 a value
    // of 200 becomes 50.
    if (shift > 8) shift = 8;                     // 8 already leaves nothing of a byte
    ImageTexture image;
    image.width = width;
    image.height = height;
    image.tex_width = texture_side(width);
    image.tex_height = texture_side(height);
    const size_t tex_bytes = static_cast<size_t>(image.tex_width) * image.tex_height * 4;
    uint8_t* buffer = new uint8_t[tex_bytes];
    // Filling the whole buffer first gives the padding to the right of and below the picture a
    // defined colour, which linear filtering and the smaller mipmap levels blend in at the
    // picture's edge.
    std::memset(buffer, fill, tex_bytes);
    if (pixels != nullptr) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = pixels + static_cast<size_t>(y) * width * 3;
            uint8_t* out = buffer + static_cast<size_t>(y) * image.tex_width * 4;
            for (uint32_t x = 0; x < width; ++x) {
                // The upload reads the buffer as BGRA, so the first byte of each input pixel ends
                // up as blue. The fourth byte keeps the fill value, which has no effect because
                // the GL_RGB8 texture stores no alpha.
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
    // Both sides are already powers of two, so gluBuild2DMipmaps need not rescale the base level
    // unless it is too large for the driver. OpenGL keeps its own copy, so both buffers can go
    // right after.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, static_cast<GLint>(image.tex_width),
                      static_cast<GLint>(image.tex_height), GL_BGRA, GL_UNSIGNED_BYTE, buffer);
    delete[] buffer;
    delete[] pixels;
    image.texture = static_cast<int32_t>(name);
    ++picture_textures_made;
    return image;
}

void load_level_image(int32_t level) {
    // The old level texture is freed before the new one is made; otherwise each level change would
    // leak one.
    if (level_image.texture != -1) {
        const GLuint name = static_cast<GLuint>(level_image.texture);
        glDeleteTextures(1, &name);
        level_image.texture = -1;
    }
    // Unsigned on purpose: levels cycle through the pictures, level 1 always shows lvl00.
    // A count of 0 (never after a successful start) is treated as 1 rather than divided by.
    const uint32_t count = level_image_count > 0 ? level_image_count : 1;
    // With 10 pictures level 10 shows lvl09 and level 11 starts over at lvl00. Level 0 wraps to
    // 4294967295 before the remainder, so the index still stays below count.
    const uint32_t n = (static_cast<uint32_t>(level) - 1u) % count;
    char path[64];
    picture_path(path, sizeof path, "lvl", n);
    level_image = load_picture(path, 1, 0);
}

// gluOrtho2D multiplies the current matrix, so the projection is reset first. Model-view mode is
// left selected, so that later transforms do not change the projection.
void orthographic_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 0.999, 0.0, 0.999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Works on the bound 2D texture and returns the filter it had, so a second call with that value
// restores it. Starting had at the wanted filter means that a failed query changes nothing.
int32_t swap_texture_filter(uint32_t which, int32_t filter) {
    GLint had = filter;
    glGetTexParameteriv(GL_TEXTURE_2D, which, &had);
    if (had != filter) glTexParameteri(GL_TEXTURE_2D, which, filter);
    return had;
}

// Replaces the minifying filter only where it blends between mipmap levels; textures with another
// filter stay as they are. The returned value can go to swap_texture_filter to undo the change in
// either case.
int32_t swap_blended_mip_filter(int32_t nearer) {
    GLint had = GL_LINEAR;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &had);
    if (had == GL_LINEAR_MIPMAP_LINEAR) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearer);
    return had;
}

void create_screen_copy_texture() {
    if (screen_copy_texture != 0) {
        const GLuint name = screen_copy_texture;
        glDeleteTextures(1, &name);
        screen_copy_texture = 0;
    }
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    // The side limit is the driver's, but at most 2048: a driver that allows 16384 still gives
    // 2048, one that allows 1024 gives 1024.
    max_texture_size = max_size > 2048 ? 2048 : max_size;
    const uint32_t cap = max_texture_size > 0 ? static_cast<uint32_t>(max_texture_size) : 0;
    if (settings.fullscreen == 0) {
        // In a window the texture takes the full limit on both sides, whatever the window's size.
        screen_copy_width = screen_copy_height = cap;
    } else {
        // In fullscreen each side doubles until it covers the display: 1280 x 720 gives 2048 x
        // 1024. The comparison is made in signed 64 bits, so a negative setting ends the loop at
        // once instead of turning into a huge unsigned number.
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
    // The trailing parentheses zero the array, so the texture starts black instead of with
    // undefined contents.
    uint8_t* zeros = new uint8_t[bytes > 0 ? bytes : 1]();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, static_cast<GLsizei>(screen_copy_width),
                 static_cast<GLsizei>(screen_copy_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    delete[] zeros;
    screen_copy_texture = name;
}

// --- start-up --------------------------------------------------------------------------------

namespace {

void set_fixed_state() {
    glClearColor(0.05f, 0.05f, 0.06666f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // With black ambient material, ambient light adds nothing to a lit surface; its colour comes
    // from the diffuse, specular and emissive parts.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glEnable(GL_TEXTURE_2D);
}

void set_grey(uint8_t* pixel, uint32_t v) {
    pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(v);
    pixel[3] = 0;
}

// Ten grey 256 x 256 textures, slot by slot: seven patterns, xor, speckle (one draw per pixel
// in row order) and the cloud.
void make_procedural_textures() {
    // One work buffer serves all slots: each slot rewrites every pixel before its upload.
    uint8_t* work = new uint8_t[CLOUD_SIZE * CLOUD_SIZE * 4];
    GLuint names[PROCEDURAL_TEXTURE_COUNT] = {};
    glGenTextures(PROCEDURAL_TEXTURE_COUNT, names);
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) {
        procedural_textures[slot] = names[slot];
        glBindTexture(GL_TEXTURE_2D, names[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        for (uint32_t r = 0; r < CLOUD_SIZE; ++r) {
            for (uint32_t c = 0; c < CLOUD_SIZE; ++c) {
                uint8_t* pixel = work + (r * CLOUD_SIZE + c) * 4;
                // An xor weave of 4 x 4 pixel blocks: r ^ c is at most 255, so b runs from 192 to
                // 255.
                const uint32_t b = ((r ^ c) >> 2) + 192;
                uint32_t v;
                if (slot < PATTERN_COUNT) {
                    // Multiplying before dividing keeps the weave visible in the scaled blocks: b
                    // = 200 with factor 3 gives 150, while a factor of 0 gives black.
                    v = b * pattern_table[slot][r / 32][c / 32] / 4;
                    if (v > 255) v = 255;
                } else if (slot == TEXTURE_SLOT_XOR) {
                    v = b;
                } else if (slot == TEXTURE_SLOT_SPECKLE) {
                    // The draws come from the shared generator, so changing their number or order
                    // changes what later users of next_random receive.
                    v = next_random() < 16383 ? 255 : 208;
                } else {
                    // x runs from 0.18 to about 0.5 and y from about -0.53 to 0.74, so the texture
                    // shows a small, stretched piece of the noise. The noise stays below 0.9375,
                    // so the grey stays below 120.
                    const float n = cloud_noise(static_cast<float>(c + 144) * 0.00125f,
                                                (static_cast<float>(r) - 106.666664f) * 0.005f, 0.0f);
                    v = static_cast<uint32_t>(128.0f * n);
                }
                set_grey(pixel, v);
            }
        }
        if (slot <= TEXTURE_SLOT_XOR) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, CLOUD_SIZE, CLOUD_SIZE, GL_BGRA,
                              GL_UNSIGNED_BYTE, work);
        } else {
            // These slots upload a single level, so the minifying filter must not be a mipmap one:
            // the texture would be incomplete and OpenGL would not apply it.
            const GLint filter = slot == TEXTURE_SLOT_SPECKLE ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, CLOUD_SIZE, CLOUD_SIZE, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, work);
        }
        if (slot == TEXTURE_SLOT_CLOUD) std::memcpy(cloud_pixels, work, sizeof cloud_pixels);
    }
    delete[] work;
}

bool file_exists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

// The length of the unbroken run lvl00, lvl01, ...: a gap ends it.
uint32_t count_level_images() {
    uint32_t count = 0;
    char path[64];
    for (;;) {
        picture_path(path, sizeof path, "lvl", count);
        if (!file_exists(path)) return count;
        // If lvl00 to lvl11 exist and lvl12 does not, the result is 12, and load_level_image then
        // picks numbers 0 to 11.
        ++count;
    }
}

void setup_graphics() {
    const GLubyte* vendor = glGetString(GL_VENDOR);
    // Only a warning: start-up goes on with the renderer it has.
    if (vendor != nullptr && std::strstr(reinterpret_cast<const char*>(vendor), "Microsoft Corporation"))
        show_warning_box("glQORB", "Mode not 3d-accelerated by gfxcard");
    set_fixed_state();
    create_draw_buffers();
    make_procedural_textures();
    create_screen_copy_texture();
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
    restart_screen_clock();
    level_image_count = count_level_images();
    // Other unreadable pictures are replaced by a plain fill, but a missing first level picture is
    // treated as fatal.
    if (level_image_count == 0) fatal_error("Could not open lvl00.jpg");
}

void draw_picture_quad(const ImageTexture& picture) {
    // The share of the texture that the picture covers: 640 pixels in a 1024 wide texture give
    // 0.625. A picture that was never loaded has zero sizes and gets 0 instead of a division by
    // zero.
    const float s = picture.tex_width ? static_cast<float>(picture.width) / static_cast<float>(picture.tex_width) : 0.0f;
    const float t =
        picture.tex_height ? static_cast<float>(picture.height) / static_cast<float>(picture.tex_height) : 0.0f;
    recorder.begin(GL_QUADS, 4);
    // Draws a unit square around the origin with the bound texture, so the caller binds and places
    // it. The picture's first row lies at t = 0 and therefore goes to the top edge, y = 0.5.
    recorder.tex(0.0f, t);
    recorder.vertex(-0.5f, -0.5f);
    recorder.tex(0.0f, 0.0f);
    recorder.vertex(-0.5f, 0.5f);
    recorder.tex(s, 0.0f);
    recorder.vertex(0.5f, 0.5f);
    recorder.tex(s, t);
    recorder.vertex(0.5f, -0.5f);
    recorder.end();
}
