// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_flash_counter.cpp: the flash counter that the playing-screen measurements
// rely on, checked on made-up pictures: a flashing square over and under a quarter of a field,
// the three-flash limit itself, flashes that stay bright, slow fades, and red flashes that
// luminance alone would miss.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../common/flash_counter.h"

namespace {

constexpr int W = 256, H = 192;   // 4 x 4 pixel blocks of a 1024 x 768 screen

struct Rgb { uint8_t r, g, b; };

// `seconds` of pictures at `rate`; a square of w x h blocks at (40, 60) takes colour `on` for the
// first half of each of its `flashes_a_second` periods and `off` otherwise, over a mid-grey
// screen.
flashcount::Report run(int w, int h, double flashes_a_second, Rgb on, Rgb off, double rate = 60.0, double seconds = 3.0) {
    flashcount::FlashCounter counter(W, H, 1);
    std::vector<uint8_t> picture(static_cast<size_t>(W) * H * 3);
    const int pictures = static_cast<int>(rate * seconds);
    for (int i = 0; i < pictures; ++i) {
        const double t = i / rate;
        const long half_periods = static_cast<long>(std::floor(i * 2.0 * flashes_a_second / rate + 1e-9));
        const Rgb c = half_periods % 2 == 0 ? on : off;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= 40 && x < 40 + w && y >= 60 && y < 60 + h;
                uint8_t* p = &picture[(static_cast<size_t>(y) * W + x) * 3];
                p[0] = inside ? c.r : 128;
                p[1] = inside ? c.g : 128;
                p[2] = inside ? c.b : 128;
            }
        counter.add(picture.data(), t);
    }
    return counter.report();
}

constexpr Rgb WHITE = {255, 255, 255}, BLACK = {0, 0, 0};

TEST(FlashCounter, TheFieldIsAQuarterOfTenDegreesAt1024By768) {
    flashcount::FlashCounter counter(W, H, 1);
    EXPECT_EQ(counter.field_width(), 85);    // 341 / 4
    EXPECT_EQ(counter.field_height(), 64);   // 256 / 4
}

TEST(FlashCounter, ASquareFlashingFiveTimesASecondFailsOnlyOverAQuarterOfAField) {
    // 47 x 35 blocks is 30 % of an 85 x 64 field; 38 x 29 is 20 %.
    const flashcount::Report over = run(47, 35, 5.0, WHITE, BLACK);
    EXPECT_FALSE(over.passes());
    EXPECT_GE(over.most_changes, 9);
    EXPECT_NEAR(over.worst_area, 47.0 * 35.0 / (85.0 * 64.0), 0.01);
    EXPECT_GT(over.seconds_over, 1.5);
    EXPECT_EQ(over.red_seconds_over, 0.0);

    const flashcount::Report under = run(38, 29, 5.0, WHITE, BLACK);
    EXPECT_TRUE(under.passes());
    EXPECT_EQ(under.most_changes, 0);   // no quarter of any field changes at all
    EXPECT_NEAR(under.worst_area, 38.0 * 29.0 / (85.0 * 64.0), 0.01);
}

TEST(FlashCounter, ThreeFlashesASecondPassAndFourFail) {
    const struct {
        double rate;
        double flashes;
        bool passes;
    } cases[] = {{60.0, 3.0, true}, {60.0, 4.0, false}, {144.0, 3.0, true}, {144.0, 4.0, false}, {30.0, 2.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flashes << " a second at " << c.rate);
        const flashcount::Report r = run(100, 80, c.flashes, WHITE, BLACK, c.rate);
        EXPECT_EQ(r.passes(), c.passes);
        EXPECT_NEAR(r.most_changes, 2 * c.flashes, 1.0);
    }
}

TEST(FlashCounter, SmallOrBrightChangesAreNoFlashes) {
    // Luminance 0.87 against 1.0: the darker side is above 0.8.
    EXPECT_EQ(run(100, 80, 8.0, {240, 240, 240}, WHITE).most_changes, 0);
    // Grey 100 against 110: a change of 0.02 in luminance.
    EXPECT_EQ(run(100, 80, 8.0, {100, 100, 100}, {110, 110, 110}).most_changes, 0);
    // The same at 0.10 or more does count.
    EXPECT_GE(run(100, 80, 8.0, {60, 60, 60}, {140, 140, 140}).most_changes, 15);
}

TEST(FlashCounter, ASlowFadeUpAndDownIsOneFlash) {
    flashcount::FlashCounter counter(W, H, 1);
    std::vector<uint8_t> picture(static_cast<size_t>(W) * H * 3);
    for (int i = 0; i < 180; ++i) {
        const double t = i / 60.0;
        const double level = t < 1.5 ? t / 1.5 : (3.0 - t) / 1.5;
        std::fill(picture.begin(), picture.end(), static_cast<uint8_t>(255.0 * level));
        counter.add(picture.data(), t);
    }
    EXPECT_TRUE(counter.report().passes());
    EXPECT_GE(counter.report().most_changes, 1);
    EXPECT_LE(counter.report().most_changes, 2);
}

TEST(FlashCounter, SaturatedRedFlashesCountWhereLuminanceStaysTheSame) {
    // Pure red and a grey of the same relative luminance (0.2126, sRGB 127): no luminance change.
    const Rgb red = {255, 0, 0}, grey = {127, 127, 127};
    const flashcount::Report r = run(100, 80, 5.0, red, grey);
    EXPECT_EQ(r.most_changes, 0);
    EXPECT_GE(r.most_red_changes, 9);
    EXPECT_FALSE(r.passes());
    EXPECT_GT(r.red_seconds_over, 1.5);
    // An orange that is not saturated red (R share below 0.8) flashing against the grey: none.
    const flashcount::Report orange = run(100, 80, 5.0, {255, 160, 0}, {180, 180, 180});
    EXPECT_EQ(orange.most_red_changes, 0);
    // Red under a quarter of a field passes.
    EXPECT_TRUE(run(38, 29, 5.0, red, grey).passes());
}

}  // namespace
