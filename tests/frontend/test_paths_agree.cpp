// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_paths_agree.cpp: the menu and the score table drawn by the game's path look
// like the literal path's pictures of the same inputs (clock, generator, rain, spectrum), and
// both paths make the same draws from the shared generator. The pictures here have sharp edges
// on black like the game's own, so filtering and resolution shortcuts show if they stray.
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "literal/literal_backend.h"
#include "frontend/score_screen.h"
#include "frontend_fixture.h"
#include "../common/picture_compare.h"

using namespace fetest;

namespace {

// Neon on black: blocks of 8 x 8 pixels lit in a scattered pattern, with thin lines between,
// each with a glow of one pixel around it as the game's pictures have.
uint8_t* neon_pixels(uint32_t w, uint32_t h, uint32_t seed) {
    std::vector<uint8_t> sharp(static_cast<size_t>(w) * h * 3);
    uint8_t* p = sharp.data();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p + (static_cast<size_t>(y) * w + x) * 3;
            const uint32_t cell = (x / 8) * 7 + (y / 8) * 13 + seed;
            const bool block = cell % 5 == 0;
            const bool line = (x + 2 * y + seed) % 23 == 0;
            px[0] = block ? static_cast<uint8_t>(120 + 30 * (cell % 4)) : line ? 200 : 0;
            px[1] = block ? static_cast<uint8_t>(60 + 40 * (cell % 5)) : line ? 255 : 0;
            px[2] = block ? 255 : line ? 90 : 0;
        }
    }
    uint8_t* glow = new uint8_t[sharp.size()];
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (uint32_t k = 0; k < 3; ++k) {
                uint32_t sum = 0, n = 0;
                for (uint32_t yy = y ? y - 1 : 0; yy <= std::min(h - 1, y + 1); ++yy)
                    for (uint32_t xx = x ? x - 1 : 0; xx <= std::min(w - 1, x + 1); ++xx, ++n)
                        sum += sharp[(static_cast<size_t>(yy) * w + xx) * 3 + k];
                glow[(static_cast<size_t>(y) * w + x) * 3 + k] = static_cast<uint8_t>(sum / n);
            }
        }
    }
    return glow;
}

// The game's pattern textures: 256 x 256 grey blocks of 32 with fine detail, mipmapped.
uint32_t pattern_texture(uint32_t slot) {
    static uint8_t pixels[256 * 256 * 3];
    for (uint32_t r = 0; r < 256; ++r) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t level = ((r / 32) * 3 + (c / 32) * 5 + slot) % 5;
            const uint32_t v = std::min(255u, (((r ^ c) >> 2) + 192) * level / 4);
            std::memset(&pixels[(r * 256 + c) * 3], static_cast<int>(v), 3);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 256, 256, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// The speckle of the noise veil: two greys at random, nearest filtering.
uint32_t speckle_texture() {
    static uint8_t pixels[256 * 256 * 3];
    uint32_t state = 99;
    for (size_t i = 0; i < 256 * 256; ++i) {
        state = state * 214013u + 2531011u;
        std::memset(&pixels[i * 3], ((state >> 16) & 0x7fff) < 16383 ? 255 : 208, 3);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return name;
}

struct PictureSizes {
    uint32_t logo_w, logo_h, partner_w, partner_h, title_w, title_h;
};

class PathsAgree : public FrontendTest {
protected:
    ImageTexture kept_title{}, kept_intro[2]{};
    uint32_t kept_procedural[PROCEDURAL_TEXTURE_COUNT] = {};
    std::vector<GLuint> made;

    void SetUp() override {
        FrontendTest::SetUp();
        kept_title = title_image;
        kept_intro[0] = intro_images[0];
        kept_intro[1] = intro_images[1];
        std::memcpy(kept_procedural, procedural_textures, sizeof kept_procedural);
        for (uint32_t slot = 0; slot < 7; ++slot) procedural_textures[slot] = remember(pattern_texture(slot));
        procedural_textures[TEXTURE_SLOT_SPECKLE] = remember(speckle_texture());
        for (float& peak : spectrum_peaks) peak = 0.3f;
    }
    void TearDown() override {
        select_draw_path(DrawPath::GAME);
        title_image = kept_title;
        intro_images[0] = kept_intro[0];
        intro_images[1] = kept_intro[1];
        std::memcpy(procedural_textures, kept_procedural, sizeof kept_procedural);
        glDeleteTextures(static_cast<GLsizei>(made.size()), made.data());
        FrontendTest::TearDown();
    }
    uint32_t remember(uint32_t name) {
        made.push_back(name);
        return name;
    }
    ImageTexture neon(uint32_t w, uint32_t h, uint32_t seed) {
        ImageTexture t = make_picture_texture(neon_pixels(w, h, seed), w, h, 0, 0);
        remember(static_cast<uint32_t>(t.texture));
        return t;
    }
    void use_pictures(const PictureSizes& s) {
        intro_images[0] = neon(s.logo_w, s.logo_h, 1);
        intro_images[1] = neon(s.partner_w, s.partner_h, 2);
        title_image = neon(s.title_w, s.title_h, 3);
    }

    // Draws by each path from the same inputs (`prepare` sets them): the same draws from the
    // generator on both paths, and pictures that agree.
    void expect_agreement(const char* name, const std::function<void()>& prepare, void (*display)()) {
        const gltest::PathPictures p = gltest::draw_on_both_paths(
            [&prepare] {
                random_state = 12345;
                prepare();
            },
            [display] {
                display();
                return read_frame();
            });
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        const ::testing::AssertionResult agree = gltest::paths_match(p, name);
        std::printf("  %s\n", agree.message());   // the margin, for whoever changes a path
        EXPECT_TRUE(agree);
    }
};

void draw_menu_screen_only() { draw_menu_screen(); }

TEST_F(PathsAgree, MenuPagesAgree) {
    // Game-like proportions for this window: the sprites magnify their pictures about three
    // times, the title strips about one to one. The large set is the game's own sizes, which
    // this small window shrinks: the game's path then keeps the full-size ways.
    const struct {
        const char* name;
        PictureSizes sizes;
        uint32_t clock;
        int32_t item;
    } cases[] = {
        {"menu_main", {100, 48, 90, 100, 220, 100}, 3000, 0},
        {"menu_options_second_phase", {100, 48, 90, 100, 220, 100}, 9500, MENU_OPTIONS + 2},
        {"menu_lengths_sprites_changing", {100, 48, 90, 100, 220, 100}, 14100, MENU_LEVELS + 1},
        {"menu_main_large_pictures", {256, 128, 230, 256, 560, 256}, 5200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_pictures(c.sizes);
        menu_item = c.item;
        expect_agreement(c.name, [&c] {
            set_clock(c.clock);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }, draw_menu_screen_only);
        // Whatever filters the game's path used, the textures keep their own.
        for (GLuint t : {procedural_textures[0], procedural_textures[4], static_cast<GLuint>(title_image.texture),
                         static_cast<GLuint>(intro_images[1].texture)}) {
            glBindTexture(GL_TEXTURE_2D, t);
            GLint filter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
            EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR) << "texture " << t;
        }
    }
}

TEST_F(PathsAgree, ScoreTableAgreesAndDealsTheSameRain) {
    use_pictures({100, 48, 90, 100, 220, 100});
    // A rain over the view; every fifth piece about to leave it, so the steps before the
    // picture deal new pieces from the generator.
    static RainPiece start[PIECE_RAIN_COUNT];
    for (int n = 0; n < PIECE_RAIN_COUNT; ++n) {
        RainPiece& piece = start[n];
        piece = RainPiece{};
        piece.x = -1.2f + 0.15f * static_cast<float>(n % 16);
        piece.y = n % 5 == 0 ? -2.45f : -0.9f + 0.12f * static_cast<float>(n / 16);
        piece.z = 0.3f * static_cast<float>(n % 5);
        piece.speed = 0.0005f;
        piece.timer = 500 + 97 * n;
        piece.type = n % 7;
        std::memcpy(piece.shape, PIECE_SHAPES[n % 7], sizeof piece.shape);
    }
    score = 123456;
    level = 7;
    expect_agreement("score_table", [] {
        std::memcpy(piece_rain, start, sizeof start);
        set_clock(20000);
        screen_time = 19400;   // the display call runs 600 milliseconds of rain
        screen_state = SCREEN_SCORES;
    }, scores_display);
    EXPECT_NE(std::memcmp(piece_rain, start, sizeof start), 0);
}

}  // namespace
