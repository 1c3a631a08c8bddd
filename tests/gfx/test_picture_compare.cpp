// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_picture_compare.cpp: the measure the path tests hold the game's drawing to:
// the whole picture's PSNR, the worst tile's, and the generator check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "literal/literal_backend.h"
#include "../common/picture_compare.h"

namespace {

using gltest::Frame;

constexpr int W = 256;
constexpr int H = 96;   // the top row of tiles is whole, the grid 8 x 3

Frame grey_frame(uint8_t value) {
    Frame f;
    f.width = W;
    f.height = H;
    f.rgb.assign(static_cast<size_t>(W) * H * 3, value);
    return f;
}

// Adds `delta` to every channel of the pixels in [x0, x1) x [y0, y1).
void shift_area(Frame& f, int x0, int y0, int x1, int y1, int delta) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int k = 0; k < 3; ++k) {
                uint8_t& c = f.rgb[(static_cast<size_t>(y) * W + x) * 3 + k];
                c = static_cast<uint8_t>(c + delta);
            }
}

TEST(PictureCompareTest, WholeAndWorstTileAgainstTheFloors) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1, delta;
        double whole, tile;   // expected dB (+inf for equal pictures)
        bool passes;
    };
    // One tile of 24 off by 20: the tile is at 22.1 dB, the whole at 35.9 dB.
    // Everything off by 3: 38.6 dB everywhere, so only the whole fails.
    // Everything off by 1: 48.1 dB, a difference no one sees.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"equal", 0, 0, 0, 0, 0, inf, inf, true},
        {"off by one everywhere", 0, 0, W, H, 1, 48.13, 48.13, true},
        {"off by three everywhere", 0, 0, W, H, 3, 38.59, 38.59, false},
        {"one tile off by twenty", 64, 32, 96, 64, 20, 35.92, 22.11, false},
        {"a few pixels off by twenty", 70, 40, 74, 44, 20, 53.97, 40.17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame a = grey_frame(100);
        Frame b = grey_frame(100);
        shift_area(b, c.x0, c.y0, c.x1, c.y1, c.delta);
        const gltest::PictureDifference d = gltest::measure_difference(a, b);
        if (std::isinf(c.whole)) {
            EXPECT_TRUE(std::isinf(d.whole_psnr));
            EXPECT_TRUE(std::isinf(d.worst_tile_psnr));
        } else {
            EXPECT_NEAR(d.whole_psnr, c.whole, 0.1);
            EXPECT_NEAR(d.worst_tile_psnr, c.tile, 0.1);
            EXPECT_EQ(d.largest, c.delta);
        }
        if (c.delta != 0 && c.x1 - c.x0 < W) {
            EXPECT_EQ(d.worst_tile_x, c.x0 / gltest::PSNR_TILE * gltest::PSNR_TILE);
            EXPECT_EQ(d.worst_tile_y, c.y0 / gltest::PSNR_TILE * gltest::PSNR_TILE);
        }
        EXPECT_EQ(static_cast<bool>(gltest::pictures_match(a, b, std::string("picture_compare_") + c.what)), c.passes);
    }
}

TEST(PictureCompareTest, DifferentGeneratorStatesFailEvenWithEqualPictures) {
    gltest::PathPictures p;
    p.literal = p.game = grey_frame(50);
    p.literal_random = p.game_random = 77;
    EXPECT_TRUE(gltest::paths_match(p, "picture_compare_same_draws"));
    p.game_random = 78;
    EXPECT_FALSE(gltest::paths_match(p, "picture_compare_other_draws"));
}

TEST(PictureCompareTest, BothPathsSeeTheSameInputs) {
    int inputs_set = 0;
    DrawPath seen[2] = {};
    const gltest::PathPictures p = gltest::draw_on_both_paths(
        [&] {
            ++inputs_set;
            random_state = 5;
        },
        [&] {
            seen[inputs_set - 1] = selected_draw_path();
            next_random();
            return grey_frame(static_cast<uint8_t>(inputs_set));
        });
    EXPECT_EQ(inputs_set, 2);
    EXPECT_TRUE(seen[0] == DrawPath::LITERAL);
    EXPECT_TRUE(seen[1] == DrawPath::GAME);
    EXPECT_EQ(p.literal_random, p.game_random);
    EXPECT_EQ(p.literal.rgb[0], 1);
    EXPECT_EQ(p.game.rgb[0], 2);
    EXPECT_TRUE(selected_draw_path() == DrawPath::GAME);
}

}  // namespace
