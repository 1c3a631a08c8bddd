// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_textures.cpp: the JPEG reader, picture textures, level pictures, the screen
// copy texture, the cloud noise and the start-up that builds every texture.
#include "test_textures_gl.h"

#include <cmath>
#include <cstring>

#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/textures.h"
#include "base/display_modes.h"
#include "base/random.h"

using namespace gfxtest;

namespace {

class TexturesTest : public GlTest {};

// Reads level 0 of the bound texture as blue, green, red, alpha bytes.
std::vector<uint8_t> texture_pixels(uint32_t texture, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(*width) * *height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The shared generator, replayed independently of the game's own.
struct Replay {
    uint32_t state;
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7fff);
    }
};

}  // namespace

// --- read_jpeg -------------------------------------------------------------------------------

TEST_F(TexturesTest, ReadJpegGivesBlueGreenRedRowsFromTheTop) {
    // Top half red, bottom half blue; left column block green in the top half.
    ASSERT_TRUE(write_jpeg("pic.jpg", 32, 16, 3, [](int x, int y, uint8_t* p) {
        if (y < 8) {
            p[0] = x < 16 ? 0 : 250;
            p[1] = x < 16 ? 250 : 0;
            p[2] = 0;
        } else {
            p[0] = 0;
            p[1] = 0;
            p[2] = 250;
        }
    }));
    uint32_t w = 0, h = 0;
    uint8_t* pixels = read_jpeg("pic.jpg", w, h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 16u);
    auto px = [&](int x, int y) { return pixels + (y * 32 + x) * 3; };
    // Bytes are blue, green, red.
    EXPECT_NEAR(px(4, 4)[0], 0, 6);     // green, top left
    EXPECT_NEAR(px(4, 4)[1], 250, 6);
    EXPECT_NEAR(px(4, 4)[2], 0, 6);
    EXPECT_NEAR(px(28, 4)[0], 0, 6);    // red, top right
    EXPECT_NEAR(px(28, 4)[2], 250, 6);
    EXPECT_NEAR(px(4, 12)[0], 250, 6);  // blue, bottom
    EXPECT_NEAR(px(4, 12)[2], 0, 6);
    delete[] pixels;
}

TEST_F(TexturesTest, ReadJpegExpandsGreyToThreeEqualBytes) {
    ASSERT_TRUE(write_jpeg("grey.jpg", 9, 5, 1, [](int x, int, uint8_t* p) { p[0] = x < 4 ? 30 : 220; }));
    uint32_t w = 0, h = 0;
    uint8_t* pixels = read_jpeg("grey.jpg", w, h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 9u);
    EXPECT_EQ(h, 5u);
    for (int i = 0; i < 9 * 5; ++i) {
        EXPECT_EQ(pixels[i * 3], pixels[i * 3 + 1]);
        EXPECT_EQ(pixels[i * 3], pixels[i * 3 + 2]);
    }
    EXPECT_NEAR(pixels[(2 * 9 + 0) * 3], 30, 8);
    EXPECT_NEAR(pixels[(2 * 9 + 8) * 3], 220, 8);
    delete[] pixels;
}

// Broken input returns nothing and never ends the program; the size is written as soon as the
// header has been read, even when a later step fails.
TEST_F(TexturesTest, ReadJpegFailsSoftlyOnBadFiles) {
    ASSERT_TRUE(write_jpeg("good.jpg", 64, 48, 3, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 4);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = static_cast<uint8_t>(x ^ y);
    }));
    const std::vector<uint8_t> good = read_file("good.jpg");
    ASSERT_GT(good.size(), 400u);

    write_file("truncated.jpg", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
    write_file("garbage.jpg", std::vector<uint8_t>(300, 0x5a));
    write_file("empty.jpg", {});
    std::vector<uint8_t> only_header(good.begin(), good.begin() + 2);   // the start marker
    write_file("start_only.jpg", only_header);
    // A header that claims 20000 x 20000 pixels: refused before anything that size is allocated.
    std::vector<uint8_t> huge = good;
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xff && huge[i + 1] == 0xc0) {   // start of frame: height, then width
            huge[i + 5] = huge[i + 7] = 0x4e;
            huge[i + 6] = huge[i + 8] = 0x20;
            break;
        }
    write_file("huge.jpg", huge);
    ASSERT_TRUE(write_jpeg("cmyk.jpg", 12, 7, 4, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 90; }));

    struct Case {
        const char* path;
        uint32_t width, height;   // what the out-parameters hold afterwards (7777 = untouched)
    };
    const Case cases[] = {
        {"missing.jpg", 7777, 7777},
        {"garbage.jpg", 7777, 7777},
        {"empty.jpg", 7777, 7777},
        {"start_only.jpg", 7777, 7777},
        {"truncated.jpg", 64, 48},
        {"cmyk.jpg", 12, 7},
        {"huge.jpg", 20000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        uint32_t w = 7777, h = 7777;
        EXPECT_EQ(read_jpeg(c.path, w, h), nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    uint32_t w = 0, h = 0;
    uint8_t* pixels = read_jpeg("good.jpg", w, h);   // the reader still works afterwards
    EXPECT_NE(pixels, nullptr);
    delete[] pixels;
}

// --- make_picture_texture --------------------------------------------------------------------

TEST_F(TexturesTest, PictureTextureSizesArePowersOfTwoOfAtLeastFour) {
    struct Case {
        uint32_t w, h, tw, th;
    };
    const Case cases[] = {{5, 3, 8, 4}, {4, 4, 4, 4}, {640, 480, 1024, 512}, {1, 1, 4, 4},
                          {17, 64, 32, 64}, {256, 129, 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        uint8_t* pixels = new uint8_t[c.w * c.h * 3]();
        ImageTexture image = make_picture_texture(pixels, c.w, c.h, 0, 0);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.tex_width, c.tw);
        EXPECT_EQ(image.tex_height, c.th);
        ASSERT_GT(image.texture, 0);
        int tw = 0, th = 0;
        texture_pixels(static_cast<uint32_t>(image.texture), &tw, &th);
        EXPECT_EQ(tw, static_cast<int>(c.tw));
        EXPECT_EQ(th, static_cast<int>(c.th));
        const GLuint name = static_cast<GLuint>(image.texture);
        glDeleteTextures(1, &name);
    }
}

// A 640 x 480 picture sits in rows 0..479 and columns 0..639 of its 1024 x 512 texture, top row
// first, each byte shifted by the brightness shift; everything else is the fill colour.
TEST_F(TexturesTest, PictureTextureHoldsThePictureTopRowFirstAndFillsTheRest) {
    struct Case {
        uint32_t shift;
        uint8_t fill;
    };
    const Case cases[] = {{2, 0}, {1, 0}, {0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        uint8_t* pixels = new uint8_t[640 * 480 * 3];
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t* p = pixels + (y * 640 + x) * 3;
                p[0] = static_cast<uint8_t>(y < 10 ? 240 : 20);   // blue: bright top rows
                p[1] = static_cast<uint8_t>(x);
                p[2] = 200;
            }
        ImageTexture image = make_picture_texture(pixels, 640, 480, c.shift, c.fill);
        int tw = 0, th = 0;
        std::vector<uint8_t> tex = texture_pixels(static_cast<uint32_t>(image.texture), &tw, &th);
        ASSERT_EQ(tw, 1024);
        ASSERT_EQ(th, 512);
        auto at = [&](int x, int y) { return &tex[(static_cast<size_t>(y) * 1024 + x) * 4]; };
        EXPECT_EQ(at(3, 0)[0], 240 >> c.shift);    // texture row 0 is the picture's top row
        EXPECT_EQ(at(3, 479)[0], 20 >> c.shift);
        EXPECT_EQ(at(100, 300)[1], 100 >> c.shift);
        EXPECT_EQ(at(639, 479)[2], 200 >> c.shift);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(at(640, 0)[k], c.fill);      // right of the picture
            EXPECT_EQ(at(0, 480)[k], c.fill);      // below it
            EXPECT_EQ(at(1023, 511)[k], c.fill);
        }
        const GLuint name = static_cast<GLuint>(image.texture);
        glDeleteTextures(1, &name);
    }
}

// A picture that could not be read leaves a valid 1 x 1 texture of the fill colour.
TEST_F(TexturesTest, MissingPictureGivesAOnePixelTextureOfTheFillColour) {
    for (uint8_t fill : {uint8_t{0}, uint8_t{255}}) {
        ImageTexture image = make_picture_texture(nullptr, 640, 480, 2, fill);
        EXPECT_EQ(image.width, 1u);
        EXPECT_EQ(image.height, 1u);
        EXPECT_EQ(image.tex_width, 4u);
        EXPECT_EQ(image.tex_height, 4u);
        ASSERT_GT(image.texture, 0);
        EXPECT_TRUE(glIsTexture(static_cast<GLuint>(image.texture)));
        int tw = 0, th = 0;
        std::vector<uint8_t> tex = texture_pixels(static_cast<uint32_t>(image.texture), &tw, &th);
        EXPECT_EQ(tex[0], fill);
        EXPECT_EQ(tex[2], fill);
        const GLuint name = static_cast<GLuint>(image.texture);
        glDeleteTextures(1, &name);
    }
}

// --- level pictures --------------------------------------------------------------------------

// lvl00..lvl07 and lvl09 with lvl08 missing: 8 pictures; lvl09 is never shown, level 9 shows
// lvl00 again. Each lvlNN is 10 + NN pixels wide so the texture tells which file it came from.
TEST_F(TexturesTest, LevelPicturesCountUpToTheFirstGapAndCycle) {
    char path[64];
    for (int i = 0; i < 10; ++i) {
        if (i == 8) continue;
        std::snprintf(path, sizeof path, "Data/GFX/lvl%02d.jpg", i);
        ASSERT_TRUE(write_solid_jpeg(path, 10 + i, 6, 100, 100, 100));
    }
    EXPECT_EQ(count_level_images(), 8u);
    level_image_count = 8;
    level_image.texture = -1;
    const struct {
        int32_t level;
        uint32_t width;
    } cases[] = {{1, 10}, {2, 11}, {8, 17}, {9, 10}, {16, 17}, {17, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const int32_t previous = level_image.texture;
        load_level_image(c.level);
        EXPECT_EQ(level_image.width, c.width);
        EXPECT_EQ(level_image.height, 6u);
        ASSERT_GT(level_image.texture, 0);
        if (previous != -1 && previous != level_image.texture) {
            EXPECT_FALSE(glIsTexture(static_cast<GLuint>(previous)));   // the old one is deleted
        }
    }
}

TEST_F(TexturesTest, LevelPicturesWithTwoDigitNumbersAndABrokenOne) {
    char path[64];
    for (int i = 0; i < 12; ++i) {
        std::snprintf(path, sizeof path, "Data/GFX/lvl%02d.jpg", i);
        ASSERT_TRUE(write_solid_jpeg(path, 10 + i, 6, 100, 100, 100));
    }
    write_file("Data/GFX/lvl03.jpg", std::vector<uint8_t>(50, 0xff));   // there, but broken
    EXPECT_EQ(count_level_images(), 12u);
    level_image_count = 12;
    load_level_image(12);
    EXPECT_EQ(level_image.width, 21u);
    load_level_image(4);   // broken: an empty black picture, and the game goes on
    EXPECT_EQ(level_image.width, 1u);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(level_image.texture)));
    load_level_image(13);
    EXPECT_EQ(level_image.width, 10u);
}

TEST_F(TexturesTest, OneLevelPictureServesEveryLevel) {
    ASSERT_TRUE(write_solid_jpeg("Data/GFX/lvl00.jpg", 13, 6, 100, 100, 100));
    level_image_count = count_level_images();
    ASSERT_EQ(level_image_count, 1u);
    for (int32_t level : {1, 2, 40, 80}) {
        load_level_image(level);
        EXPECT_EQ(level_image.width, 13u) << level;
    }
}

TEST_F(TexturesTest, NoLevelPicturesCountsZero) {
    ASSERT_TRUE(write_solid_jpeg("Data/GFX/lvl01.jpg", 8, 8, 1, 2, 3));
    EXPECT_EQ(count_level_images(), 0u);
}

// --- the screen copy texture -----------------------------------------------------------------

TEST_F(TexturesTest, ScreenCopyTextureSizeFollowsTheDisplayMode) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    ASSERT_GE(max_size, 2048);   // Mesa's software renderer offers more; the game caps at 2048
    const Settings saved = settings;
    const struct {
        uint8_t fullscreen;
        int32_t width, height;
        uint32_t copy_width, copy_height;
    } cases[] = {
        {0, 800, 600, 2048, 2048},
        {1, 1280, 1024, 2048, 1024},
        {1, 1024, 768, 1024, 1024},
        {1, 200, 100, 256, 128},
        {1, 256, 128, 256, 128},
        {1, 257, 129, 512, 256},
        {1, 4000, 3000, 2048, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        settings.fullscreen = c.fullscreen;
        settings.window_width = c.width;
        settings.window_height = c.height;
        const uint32_t previous = screen_copy_texture;
        create_screen_copy_texture();
        EXPECT_EQ(max_texture_size, 2048);
        EXPECT_EQ(screen_copy_width, c.copy_width);
        EXPECT_EQ(screen_copy_height, c.copy_height);
        ASSERT_NE(screen_copy_texture, 0u);
        if (previous != 0) {
            EXPECT_FALSE(glIsTexture(previous));
        }
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, screen_copy_texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        EXPECT_EQ(w, static_cast<GLint>(c.copy_width));
    }
    settings = saved;
}

// --- cloud noise -----------------------------------------------------------------------------

TEST(CloudNoise, KnownValues) {
    const double wx = NOISE_WEIGHT_X;
    auto frac = [](double v) { return v - std::floor(v); };
    EXPECT_FLOAT_EQ(NOISE_WEIGHT_X, 0.41421357f);
    EXPECT_FLOAT_EQ(NOISE_WEIGHT_Y, 0.73205084f);
    EXPECT_FLOAT_EQ(NOISE_WEIGHT_Z, 0.23606798f);
    EXPECT_EQ(cloud_noise(0.0f, 0.0f, 0.0f), 0.0f);
    // On the lattice each octave reads one lattice value: frac(1 w), frac(2 w), frac(4 w), frac(8 w).
    EXPECT_NEAR(cloud_noise(1.0f, 0.0f, 0.0f),
                0.5 * frac(wx) + 0.25 * frac(2 * wx) + 0.125 * frac(4 * wx) + 0.0625 * frac(8 * wx), 1e-6);
    // Between lattice points the interpolation is linear: a quarter of the way gives a quarter.
    EXPECT_NEAR(cloud_noise(0.25f, 0.0f, 0.0f),
                0.5 * 0.25 * wx + 0.25 * 0.5 * wx + 0.125 * wx + 0.0625 * frac(2 * wx), 1e-6);
    const double wy = NOISE_WEIGHT_Y, wz = NOISE_WEIGHT_Z;
    EXPECT_NEAR(cloud_noise(0.0f, 1.0f, 1.0f),
                0.5 * frac(wy + wz) + 0.25 * frac(2 * (wy + wz)) + 0.125 * frac(4 * (wy + wz)) +
                    0.0625 * frac(8 * (wy + wz)),
                1e-6);
}

TEST(CloudNoise, StaysBelowFifteenSixteenths) {
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float x = static_cast<float>(i % 200) * 0.37f - 30.0f;
        const float y = static_cast<float>(i / 200) * 0.53f - 20.0f;
        const float v = cloud_noise(x, y, static_cast<float>(i % 7) * 0.9f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(highest, 0.9375f);
    EXPECT_GT(highest - lowest, 0.4f);   // it varies
}

// --- setup_graphics --------------------------------------------------------------------------

class SetupTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        piller_mode = 0;
        settings.fullscreen = 0;
        random_state = 1;
    }
};

TEST_F(SetupTest, BuildsEveryTextureAndCountsTheLevelPictures) {
    write_data_set(3);
    fake_now() = 5000;
    setup_graphics();

    // Fixed state.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.05f, 1e-6);
    EXPECT_NEAR(clear[2], 0.06666f, 1e-6);

    // Pictures: sizes tell which file each came from.
    EXPECT_EQ(title_image.width, 44u);
    EXPECT_EQ(title_image.tex_width, 64u);
    EXPECT_EQ(intro_images[0].width, 64u);
    EXPECT_EQ(intro_images[1].width, 30u);
    for (int i = 0; i < CHARACTER_IMAGE_COUNT; ++i) EXPECT_EQ(character_images[i].width, 8u + i);
    EXPECT_EQ(level_image.texture, -1);
    EXPECT_EQ(level_image_count, 3u);
    // The title texture holds a quarter of the picture's brightness.
    int tw = 0, th = 0;
    std::vector<uint8_t> title = texture_pixels(static_cast<uint32_t>(title_image.texture), &tw, &th);
    EXPECT_NEAR(title[0], 50, 2);

    // The screen clock restarts after loading.
    EXPECT_EQ(screen_time, 0u);
    EXPECT_EQ(screen_time_base, 4999u);

    // Windowed: the screen copy texture is the capped maximum.
    EXPECT_EQ(screen_copy_width, 2048u);
    EXPECT_NE(screen_copy_texture, 0u);
}

TEST_F(SetupTest, ProceduralTexturesHoldTheirPatterns) {
    write_data_set(1);
    setup_graphics();
    std::vector<uint8_t> tex[PROCEDURAL_TEXTURE_COUNT];
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) {
        int w = 0, h = 0;
        tex[slot] = texture_pixels(procedural_textures[slot], &w, &h);
        ASSERT_EQ(w, 256);
        ASSERT_EQ(h, 256);
    }
    auto v = [&](int slot, int r, int c) { return static_cast<int>(tex[slot][(r * 256 + c) * 4]); };
    // Every texture is grey.
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot)
        for (int i = 0; i < 256 * 256; i += 997) {
            EXPECT_EQ(tex[slot][i * 4], tex[slot][i * 4 + 1]);
            EXPECT_EQ(tex[slot][i * 4], tex[slot][i * 4 + 2]);
        }
    // Pattern value = floor(b f / 4), b = ((r xor c) >> 2) + 192, f from the table, capped at 255.
    struct PatternCase {
        int slot, r, c, expect;
    };
    const PatternCase patterns[] = {
        {0, 0, 0, 96},      // factor 2, b 192
        {0, 40, 40, 144},   // factor 3 (block 1,1), b 192
        {0, 3, 60, 103},    // factor 2, b = (63 >> 2) + 192 = 207
        {1, 100, 100, 192}, // factor 4 (block 3,3)
        {1, 0, 0, 48},      // factor 1
        {2, 100, 120, 0},   // factor 0 (block 3,3)
        {3, 64, 64, 0},     // factor 0 (block 2,2)
        {3, 0, 255, 255},   // factor 4, b = (255 >> 2) + 192 = 255: capped
        {4, 64, 64, 192},   // factor 4 (block 2,2)
        {4, 64, 128, 180},  // factor 3 (block 2,4), b = (192 >> 2) + 192 = 240
        {5, 64, 64, 96},    // factor 2
        {6, 100, 100, 192}, // factor 4
        {7, 0, 0, 192},
        {7, 5, 250, 192 + ((5 ^ 250) >> 2)},
    };
    for (const PatternCase& p : patterns) {
        SCOPED_TRACE(testing::Message() << "slot " << p.slot << " r " << p.r << " c " << p.c);
        EXPECT_EQ(v(p.slot, p.r, p.c), p.expect);
    }
    for (int slot = 0; slot < 7; ++slot)
        for (int r = 0; r < 256; r += 17)
            for (int c = 0; c < 256; c += 13) {
                const int b = ((r ^ c) >> 2) + 192;
                const int f = static_cast<int>(pattern_table[slot][r / 32][c / 32]);
                ASSERT_EQ(v(slot, r, c), std::min(255, b * f / 4)) << slot << " " << r << " " << c;
            }
    // Speckle: one draw per pixel in row order, the first draws of setup_graphics.
    Replay replay{1};
    for (int i = 0; i < 256 * 256; ++i) {
        const int expect = replay.next() < 16383 ? 255 : 208;
        ASSERT_EQ(static_cast<int>(tex[8][i * 4]), expect) << i;
    }
    // Cloud: 128 x noise at the stated coordinates, and the kept copy matches the texture.
    for (int r = 0; r < 256; r += 51)
        for (int c = 0; c < 256; c += 37) {
            const float n = cloud_noise(static_cast<float>(c + 144) * 0.00125f,
                                        (static_cast<float>(r) - 106.666664f) * 0.005f, 0.0f);
            EXPECT_EQ(v(9, r, c), static_cast<int>(128.0f * n));
        }
    for (int i = 0; i < 256 * 256; i += 331) EXPECT_EQ(cloud_pixels[i * 4], tex[9][i * 4]);
    int highest = 0;
    for (int i = 0; i < 256 * 256; ++i) highest = std::max(highest, static_cast<int>(cloud_pixels[i * 4]));
    EXPECT_LT(highest, 120);
    EXPECT_GT(highest, 30);
}

// In piller mode only the piller files are read: with the driller files gone, the characters
// still come out of the piller set (40 + i pixels wide), and missing ones are white.
TEST_F(SetupTest, PillerModeReadsOnlyThePillerSet) {
    write_data_set(1);
    char path[64];
    for (int i = 0; i < 17; ++i) {
        std::snprintf(path, sizeof path, "Data/GFX/driller%02d.jpg", i);
        ASSERT_EQ(std::remove(path), 0);
    }
    ASSERT_EQ(std::remove("Data/GFX/piller16.jpg"), 0);
    piller_mode = 1;
    setup_graphics();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(character_images[i].width, 40u + i);
    EXPECT_EQ(character_images[16].width, 1u);
    int tw = 0, th = 0;
    std::vector<uint8_t> missing = texture_pixels(static_cast<uint32_t>(character_images[16].texture), &tw, &th);
    EXPECT_EQ(missing[0], 255);
    // The area outside a piller picture is white too.
    std::vector<uint8_t> first = texture_pixels(static_cast<uint32_t>(character_images[0].texture), &tw, &th);
    EXPECT_EQ(tw, 64);
    EXPECT_EQ(first[(63) * 4], 255);
    EXPECT_EQ(first[(63) * 4 + 1], 255);
    EXPECT_NEAR(first[0], 255, 4);   // blue picture at full brightness
    EXPECT_NEAR(first[2], 0, 4);
    piller_mode = 0;
}

// Missing pictures other than the first level picture do not stop the game.
TEST_F(SetupTest, MissingPicturesAreEmptyButValid) {
    write_data_set(1);
    ASSERT_EQ(std::remove("Data/GFX/Qorb.jpg"), 0);
    write_file("Data/GFX/Kolvane3000.jpg", std::vector<uint8_t>(20, 0));
    setup_graphics();
    EXPECT_EQ(intro_images[0].width, 1u);
    EXPECT_EQ(title_image.width, 1u);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(intro_images[0].texture)));
    EXPECT_EQ(intro_images[1].width, 30u);
}

TEST_F(SetupTest, NoFirstLevelPictureIsFatal) {
    write_data_set(0);
    ASSERT_TRUE(write_solid_jpeg("Data/GFX/lvl01.jpg", 8, 8, 1, 2, 3));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(setup_graphics(), testing::ExitedWithCode(0), "Could not open lvl00.jpg");
}
