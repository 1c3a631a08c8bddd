// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_screen_effects.cpp: the score particles, the interference layers with the
// cloud texture they keep changing, and the screen feedback.
#include <cmath>
#include <cstring>
#include <vector>

#include "render/screen_effects.h"
#include "render/render_local.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

class EffectsTest : public RenderTest {};

TEST_F(EffectsTest, ParticleShowsAtItsPlaceInFullColourUntilItsLifeEnds) {
    const struct {
        uint32_t age, life;
        bool drawn;
    } cases[] = {{0, 1000, true}, {0, 1127, true}, {1000, 1000, false}, {1200, 1127, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "age " << k.age << " life " << k.life);
        reset_game_fields();
        particles[700] = ScoreParticle{0.5f, 0.25f, k.life, particle_clock - k.age};
        begin_frame();
        draw_score_particles();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const Frame f = read_frame();
        const Rgb c = f.at(0.5, 0.25);
        if (k.drawn) {
            EXPECT_NEAR(c.r, 38, 1) << describe(c);
            EXPECT_NEAR(c.g, 38, 1) << describe(c);
            EXPECT_NEAR(c.b, 51, 1) << describe(c);
            // A 3 x 3 block: the right-hand square sits 0.006975 further on.
            EXPECT_EQ(f.at(0.5 + 0.006975, 0.25).b, c.b);
        } else {
            EXPECT_EQ(c.sum(), 0) << describe(c);
        }
    }
}

// in:  every cloud pixel 0xFF; a known generator state
// out: exactly the pixels whose own draw was below 4096 changed, to the average of white and a
//      noise grey, with the fourth byte cleared; the texture holds the same pixels
TEST_F(EffectsTest, CloudTextureBlendsTheDrawnEighthTowardsTheNoise) {
    std::memset(cloud_pixels, 0xFF, sizeof cloud_pixels);
    set_clock(30000);
    random_state = 777;
    update_cloud_texture();
    EXPECT_EQ(draws_between(777, random_state), CLOUD_SIZE * CLOUD_SIZE);

    random_state = 777;
    int changed = 0;
    for (int p = 0; p < CLOUD_SIZE * CLOUD_SIZE; ++p) {
        const bool drawn = next_random() < 4096;
        const uint8_t* pixel = &cloud_pixels[p * 4];
        if (!drawn) {
            ASSERT_EQ(pixel[0] & pixel[1] & pixel[2] & pixel[3], 0xFF) << p;
            continue;
        }
        ++changed;
        ASSERT_EQ(pixel[3], 0) << p;
        ASSERT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << p;
        // (254 + an even grey below 120) / 2
        ASSERT_GE(pixel[0], 127) << p;
        ASSERT_LE(pixel[0], 186) << p;
    }
    EXPECT_NEAR(changed, CLOUD_SIZE * CLOUD_SIZE / 8, 600);

    std::vector<uint8_t> uploaded(sizeof cloud_pixels);
    glBindTexture(GL_TEXTURE_2D, procedural_textures[TEXTURE_SLOT_CLOUD]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, uploaded.data());
    for (int p = 0; p < CLOUD_SIZE * CLOUD_SIZE; ++p)
        ASSERT_EQ(std::memcmp(&uploaded[p * 4], &cloud_pixels[p * 4], 3), 0) << p;
}

Frame draw_interference_frame() {
    begin_frame();
    draw_interference();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

TEST_F(EffectsTest, InterferenceSetsTheStipplePatternAndDrawsItsShareOfTheGenerator) {
    bind_slot(TEXTURE_SLOT_CLOUD);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const uint32_t before = random_state;
    draw_interference_frame();
    EXPECT_EQ(draws_between(before, random_state), 1024 + 2 + CLOUD_SIZE * CLOUD_SIZE);
    // The game's path draws the cloud unfiltered and leaves its texture as made.
    GLint magnification = 0;
    bind_slot(TEXTURE_SLOT_CLOUD);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
    EXPECT_EQ(magnification, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Left for the pause and end-of-game texts: at most every other pixel of a row passes.
    GLubyte pattern[128];
    glGetPolygonStipple(pattern);
    int set_bits = 0;
    for (GLubyte byte : pattern) {
        EXPECT_EQ(byte & ~0x55, 0);
        set_bits += __builtin_popcount(byte);
    }
    EXPECT_GT(set_bits, 50);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(EffectsTest, ScanLineBandsCrossTheScreenEveryFiftySeconds) {
    level = 0;   // the cloud adds no red at level 0, so the grey lines show in the red channel
    // The stipple lets at most every other column through: look at a run of columns.
    const auto band_pixels = [](const Frame& f) {
        int n = 0;
        for (int y = HEIGHT * 45 / 100; y < HEIGHT * 55 / 100; ++y)
            for (int x = 500; x < 520; ++x)
                if (f.at_pixel(x, y).r > 60) ++n;
        return n;
    };
    for (uint32_t time : {0u, 25000u}) {   // the band centre below, then far above the screen
        SCOPED_TRACE(time);
        set_clock(time);
        EXPECT_EQ(band_pixels(draw_interference_frame()), 0);
    }
    for (uint32_t time : {2500u, 52500u}) {   // the band centre at mid-screen
        SCOPED_TRACE(time);
        set_clock(time);
        EXPECT_GT(band_pixels(draw_interference_frame()), 40);
    }
}

TEST_F(EffectsTest, CloudLayerIsTenTimesDarkerWhilePaused) {
    const auto red_total = [](const Frame& f) {
        long sum = 0;
        for (float y = 0.05f; y < 1.0f; y += 0.1f)
            for (float x = 0.05f; x < 1.0f; x += 0.1f) sum += f.at(x, y).r;
        return sum;
    };
    std::memset(cloud_pixels, 0xFF, sizeof cloud_pixels);
    random_state = 5;
    const long playing = red_total(draw_interference_frame());
    screen_state = SCREEN_PAUSED;
    std::memset(cloud_pixels, 0xFF, sizeof cloud_pixels);
    random_state = 5;
    const long paused = red_total(draw_interference_frame());
    EXPECT_GT(playing, 100 * 100);
    EXPECT_NEAR(static_cast<double>(playing) / static_cast<double>(paused), 10.0, 1.0);
}

Frame feedback_over(float grey, uint32_t time) {
    set_start_state();
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin_stage();
    set_clock(time);
    draw_screen_feedback();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return read_frame();
}

TEST_F(EffectsTest, FeedbackInvertsWithItsOwnCopy) {
    // At time 0 the feedback layer is opaque: dst' = src (1 - dst) + dst, with src the copy.
    const struct {
        float grey;
        int expect;
    } cases[] = {{0.0f, 0}, {0.5f, 191}, {1.0f, 255}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.grey);
        const Frame f = feedback_over(k.grey, 0);
        EXPECT_NEAR(f.at(0.5, 0.5).r, k.expect, 3) << describe(f.at(0.5, 0.5));
    }
}

// At time 0 the tearing band runs and sits at the top 16 rows of the grid, which draw one value
// each per vertex pair; the ripple draws nothing.
TEST_F(EffectsTest, FeedbackDrawsFromTheGeneratorOnlyForTears) {
    uint32_t before = random_state;
    feedback_over(0.5f, 0);
    EXPECT_EQ(draws_between(before, random_state), 15 * 11);
    effect_timer = 7500;
    before = random_state;
    feedback_over(0.5f, 0);
    EXPECT_EQ(random_state, before);
}

TEST_F(EffectsTest, FeedbackRipplesMostHalfwayThroughTheEffect) {
    const auto stripes = [] {
        set_start_state();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        begin_stage();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        for (int n = 0; n < 20; ++n) {
            const float x = 0.05f * static_cast<float>(n);
            glVertex2f(x, 0.0f); glVertex2f(x + 0.025f, 0.0f); glVertex2f(x + 0.025f, 1.0f); glVertex2f(x, 1.0f);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        set_clock(5000);
        draw_screen_feedback();
        return read_frame();
    };
    effect_timer = 15000;
    const Frame none = stripes();
    effect_timer = 7500;
    const Frame strongest = stripes();
    int differ = 0;
    for (float y = 0.05f; y < 1.0f; y += 0.05f)
        for (float x = 0.0f; x < 1.0f; x += 0.004f)
            if (none.at(x, y).r != strongest.at(x, y).r) ++differ;
    EXPECT_GT(differ, 500);
}

TEST_F(EffectsTest, FeedbackStaysInsideItsCopyTexture) {
    const uint32_t texture = screen_copy_texture;
    screen_copy_texture = 0;   // no copy texture: nothing to draw with
    const Frame without = feedback_over(0.5f, 0);
    EXPECT_NEAR(without.at(0.5, 0.5).r, 128, 1);
    screen_copy_texture = texture;
    settings.window_width = 4096;   // a window larger than the copy texture copies what fits
    settings.window_height = 3000;
    feedback_over(0.5f, 0);
    settings.window_width = WIDTH;
    settings.window_height = HEIGHT;
}

}  // namespace
