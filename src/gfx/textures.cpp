// src/gfx/textures.cpp: OpenGL start-up state and the textures (being written).
#include "gfx/textures.h"

ImageTexture title_image = {0, 0, 0, 0, -1};
ImageTexture intro_images[2] = {{0, 0, 0, 0, -1}, {0, 0, 0, 0, -1}};
ImageTexture character_images[CHARACTER_IMAGE_COUNT];
ImageTexture level_image = {0, 0, 0, 0, -1};
uint32_t level_image_count = 0;
uint32_t procedural_textures[PROCEDURAL_TEXTURE_COUNT];
const uint32_t pattern_table[PATTERN_COUNT][8][8] = {};
uint8_t cloud_pixels[CLOUD_SIZE * CLOUD_SIZE * 4];
uint32_t screen_copy_texture = 0;
int32_t max_texture_size = 0;
uint32_t screen_copy_width = 0;
uint32_t screen_copy_height = 0;
RainPiece piece_rain[PIECE_RAIN_COUNT];

void setup_graphics() {}
uint8_t* read_jpeg(const char*, uint32_t& width, uint32_t& height) {
    width = height = 0;
    return nullptr;
}
ImageTexture make_picture_texture(uint8_t* pixels, uint32_t, uint32_t, uint32_t, uint8_t) {
    delete[] pixels;
    return ImageTexture{0, 0, 0, 0, -1};
}
void load_level_image(int32_t) {}
void create_screen_copy_texture() {}
float cloud_noise(float, float, float) { return 0.0f; }
