// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/textures.h: the OpenGL start-up state and every texture the renderers draw with:
// the picture textures read from Data/GFX (picture_textures.cpp), the ten procedural textures
// and their noise (procedural_textures.cpp), the screen copy texture (screen_copy.cpp), and the
// start-up that makes them in order (graphics_setup.cpp).
#pragma once
#include <cstdint>

// One picture texture. The picture maps onto texture coordinates 0..width/tex_width and
// 0..height/tex_height; texture row 0 holds the picture's top row (t = 0 is the top edge).
struct ImageTexture {
    uint32_t width;        // picture size, pixels
    uint32_t height;
    uint32_t tex_width;    // power-of-two texture size (at least 4)
    uint32_t tex_height;
    int32_t texture;       // OpenGL name; -1 means none
};

constexpr int CHARACTER_IMAGE_COUNT = 17;

// Written by setup_graphics once; never freed before exit.
extern ImageTexture title_image;
extern ImageTexture intro_images[2];                          // 0 the logo, 1 the partner picture
extern ImageTexture character_images[CHARACTER_IMAGE_COUNT];  // driller set, or piller set in piller mode
extern ImageTexture level_image;       // replaced by load_level_image; texture -1 until the first level
extern uint32_t level_image_count;     // unbroken run lvl00, lvl01, ... found at start-up (>= 1)

// Slots 0..6 patterns, 7 xor, 8 speckle, 9 cloud. Renderers bind them by slot.
constexpr int PROCEDURAL_TEXTURE_COUNT = 10;
constexpr int PATTERN_COUNT = 7;
constexpr int TEXTURE_SLOT_XOR = 7;
constexpr int TEXTURE_SLOT_SPECKLE = 8;
constexpr int TEXTURE_SLOT_CLOUD = 9;
extern uint32_t procedural_textures[PROCEDURAL_TEXTURE_COUNT];

// Brightness factors of the pattern textures: [slot][row / 32][column / 32].
extern const uint32_t pattern_table[PATTERN_COUNT][8][8];

// The cloud texture's 256 x 256 pixels (blue, green, red, unused), kept so the game display can
// change some of them per frame and re-upload them into slot 9 with glTexSubImage2D.
constexpr int CLOUD_SIZE = 256;
extern uint8_t cloud_pixels[CLOUD_SIZE * CLOUD_SIZE * 4];

// Lattice weights of the cloud noise: the fractional parts of sqrt 2, sqrt 3 and sqrt 5.
constexpr float NOISE_WEIGHT_X = 0.41421357f;
constexpr float NOISE_WEIGHT_Y = 0.73205084f;
constexpr float NOISE_WEIGHT_Z = 0.23606798f;

// The texture the screen effects copy the frame buffer into; 0 when none.
extern uint32_t screen_copy_texture;
extern int32_t max_texture_size;       // GL_MAX_TEXTURE_SIZE, capped at 2048
extern uint32_t screen_copy_width;
extern uint32_t screen_copy_height;

// Runs once after the window exists and the sound layer has started. Either completes or ends
// the program through fatal_error when no level picture exists.
void setup_graphics();

// The parts of setup_graphics, in its order: the ten procedural textures (the speckle draws one
// number per pixel from the shared generator), then the title, intro and character pictures.
void make_procedural_textures();
void load_start_up_pictures();

// Pictures wider or higher than this are refused by read_jpeg.
constexpr uint32_t MAX_PICTURE_SIDE = 8192;

// Decodes a JPEG file into a new buffer of width x height x 3 bytes, blue-green-red, rows from
// the picture's top; the caller frees it with delete[]. width and height are written as soon as
// the header is read, even when a later step fails. Returns nullptr on any failure (never exits).
uint8_t* read_jpeg(const char* path, uint32_t& width, uint32_t& height);

// Builds a mipmapped texture from a decoded picture (each byte shifted right by `shift`, the rest
// of the power-of-two texture filled with `fill`) and frees `pixels` (delete[]). A null `pixels`
// stands for a missing or broken picture: the result is a valid 1 x 1 picture of `fill` bytes.
// The share of its texture that a picture covers across (s) and down (t); 0 for a picture
// without a texture size.
float picture_s(const ImageTexture& picture);
float picture_t(const ImageTexture& picture);
// The quad that every picture on screen uses: the unit square centred on the origin, the
// picture's first row at the top. Its corners in the order they are drawn, each with its
// texture coordinate.
struct PictureCorner {
    float x, y, s, t;
};
void picture_corners(const ImageTexture& picture, PictureCorner out[4]);
// Draws that quad. Sets texture coordinates and vertices only (no normal, no colour).
void draw_picture_quad(const ImageTexture& picture);

ImageTexture make_picture_texture(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t shift,
                                  uint8_t fill);
// Counts the picture textures made so far: a texture name can come back for a new picture, so
// what keeps a copy of a picture asks this whether it may have changed.
extern uint32_t picture_textures_made;

// Replaces level_image with the background of a 1-based level; levels cycle through the pictures.
void load_level_image(int32_t level);

// The number of level pictures: the length of the unbroken run lvl00, lvl01, ... (a gap ends it).
uint32_t count_level_images();

// (Re)creates the screen copy texture for the current display mode.
void create_screen_copy_texture();

// The flat frame of the texts and the whole-window layers: an orthographic projection with x and
// y from 0 to 0.999, the model-view matrix selected and reset.
void orthographic_view();

// Sets the bound texture's filter `which` (GL_TEXTURE_MIN_FILTER or GL_TEXTURE_MAG_FILTER) and
// returns the one it had: a back-end trades a filter for one batch (TextureDetail,
// gfx/draw_backend.h), and the same call with the returned value puts it back.
int32_t swap_texture_filter(uint32_t which, int32_t filter);

// The same for a minification that blends two mipmap levels: it becomes `nearer` (a filter that
// picks one level); any other filter, as a texture without mipmaps has, is left alone.
int32_t swap_blended_mip_filter(int32_t nearer);

// Four octaves of trilinear value noise; result in [0, 0.9375).
float cloud_noise(float x, float y, float z);
