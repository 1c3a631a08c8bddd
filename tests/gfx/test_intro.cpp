// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_intro.cpp: the intro screen: its clock and phases, skipping by key or button,
// the natural end that keeps the clock, the intro track's start, and what it draws.
#include "test_textures_gl.h"

#include <vector>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "../common/picture_compare.h"
#include "gfx/intro.h"
#include "gfx/meshes.h"
#include "gfx/textures.h"
#include "base/random.h"

using namespace gfxtest;

namespace {

class IntroTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        write_data_set(1);
        random_state = 1;
        setup_graphics();
        intro_phase = 0;
        intro_counter = 0;
        intro_stream = 0;
        intro_channel = -1;
        joy_poll_steps = 0;
        screen_state = SCREEN_INTRO;
        fake_now() = 50000;
        restart_screen_clock();   // the first display call finds 1 ms
    }
    void TearDown() override {
        if (sound_started()) sound_close();
        intro_channel = -1;
        GlTest::TearDown();
    }
    // Advances the clock by `ms` and runs one display call: ms steps (ms + 1 on the first call).
    static void run_for(uint32_t ms) {
        fake_now() += ms;
        intro_display();
    }
    // One display call that leaves the intro at `counter` of `phase`, with a fixed screen clock.
    static void draw_at(uint32_t phase, uint32_t counter, uint32_t clock = 4321) {
        intro_phase = phase;
        intro_counter = counter - 1;
        joy_poll_steps = 0;
        fake_now() = 90000;
        screen_time_base = fake_now() - clock;
        screen_time = clock - 1;
        intro_display();
        ASSERT_EQ(intro_counter, counter);
    }
};

TEST_F(IntroTest, EndsByItselfAfterTwoPhasesAndKeepsTheClock) {
    run_for(0);                        // 1 step
    EXPECT_EQ(intro_counter, 1u);
    run_for(10000);                    // counter 10001, the last of phase 0
    EXPECT_EQ(intro_phase, 0u);
    EXPECT_EQ(intro_counter, 10001u);
    run_for(1);                        // 10002 counted milliseconds: phase 1 begins
    EXPECT_EQ(intro_phase, 1u);
    EXPECT_EQ(intro_counter, 0u);
    run_for(10001);
    EXPECT_EQ(screen_state, SCREEN_INTRO);
    EXPECT_EQ(intro_counter, 10001u);
    const uint32_t base = screen_time_base;
    run_for(1);                        // step 20004: the menu
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(intro_phase, 2u);
    EXPECT_EQ(screen_time_base, base);   // the menu's clock goes on from the intro's
    EXPECT_EQ(screen_time, 20004u);
}

// After a stall, one call runs every missed millisecond and may end the intro without drawing.
TEST_F(IntroTest, ALongStallEndsTheIntroWithinOneCall) {
    run_for(30000);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(intro_phase, 2u);
    EXPECT_EQ(intro_counter, 0u);
}

TEST_F(IntroTest, KeysSkipOnlyAfterThreeSeconds) {
    run_for(2998);                     // counter 2999
    ASSERT_EQ(intro_counter, 2999u);
    intro_keys(static_cast<unsigned char>('x'), 0, 0);
    intro_special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(intro_phase, 0u);
    EXPECT_EQ(intro_counter, 2999u);
    run_for(1);                        // counter 3000
    intro_keys(static_cast<unsigned char>(' '), 10, 20);
    EXPECT_EQ(intro_phase, 1u);        // the partner picture starts its own fade from 0
    EXPECT_EQ(intro_counter, 0u);
    EXPECT_EQ(screen_state, SCREEN_INTRO);

    run_for(2999);                     // an early key in the second phase is ignored too
    intro_keys(GLUT_KEY_F1, 0, 0);
    EXPECT_EQ(intro_phase, 1u);
    run_for(1);
    ASSERT_EQ(intro_counter, 3000u);
    fake_now() += 7;
    intro_special(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(screen_time, 0u);                    // a skip restarts the clock:
    EXPECT_EQ(screen_time_base, fake_now() - 1);   // the menu's first call finds 1 ms
}

TEST_F(IntroTest, JoystickSkipsOnlyWithAButton) {
    run_for(4000);
    intro_joystick(0, 100, -100, 0);
    EXPECT_EQ(intro_phase, 0u);
    intro_joystick(4, 0, 0, 0);
    EXPECT_EQ(intro_phase, 1u);
    EXPECT_EQ(intro_counter, 0u);
}

// The intro track waits paused from start-up; it starts one second into the logo picture.
TEST_F(IntroTest, TheTrackStartsOneSecondIn) {
    ASSERT_TRUE(sound_start(false));
    std::vector<int16_t> tone(44100, 8000);
    const int32_t sample = sound_create_sample(tone.data(), static_cast<int32_t>(tone.size()), 44100);
    ASSERT_NE(sample, 0);
    intro_channel = sound_play_sample(SOUND_ANY_CHANNEL, sample);
    sound_set_paused(intro_channel, true);
    // Enough frames to reach past whatever the mixer had already mixed ahead.
    auto loudness = [] {
        static int16_t frames[2 * 8192];
        sound_mix_frames(frames, 8192);
        int peak = 0;
        for (int16_t v : frames) peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    };
    run_for(998);                      // counter 999 reached, not yet acted on
    EXPECT_EQ(loudness(), 0);
    EXPECT_TRUE(sound_is_playing(intro_channel));   // paused counts as playing: not restarted
    run_for(1);
    EXPECT_GT(loudness(), 0);
}

// --- drawing ---------------------------------------------------------------------------------
// The intro swaps the buffers itself; Mesa's software renderer keeps the back buffer's content
// across the swap, so the picture is read back from there.

// The logo (200, 120, 40) stands centred at (0.5, 0.55), 0.467 wide and 0.3 high; black for the
// first second, half bright at 2 s, full from 3 s, fading out over the last two seconds.
TEST_F(IntroTest, PictureFadesInAndOut) {
    const struct {
        uint32_t counter;
        double brightness;
    } cases[] = {{500, 0.0}, {1000, 0.0}, {2000, 0.5}, {3000, 1.0}, {8000, 1.0}, {9000, 0.5}, {10001, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        draw_at(0, c.counter);
        Frame f = read_frame(GL_BACK);
        const Rgb mid = f.at_unit(0.5, 0.62);
        EXPECT_NEAR(mid.r, 13 + 200 * c.brightness, 6);   // over the clear colour
        EXPECT_NEAR(mid.g, 13 + 120 * c.brightness, 6);
        EXPECT_NEAR(mid.b, 17 + 40 * c.brightness, 6);
        const Rgb outside = f.at_unit(0.5, 0.75);
        EXPECT_NEAR(outside.r, 13, 2);
    }
}

TEST_F(IntroTest, PartnerPictureIsCentredAndTaller) {
    draw_at(1, 5000);
    Frame f = read_frame(GL_BACK);
    save_screenshot(f, "intro_partner");
    EXPECT_NEAR(f.at_unit(0.5, 0.5).b, 17 + 200, 6);
    EXPECT_NEAR(f.at_unit(0.5, 0.78).b, 17 + 200, 6);   // 0.625 high: 0.1875 .. 0.8125
    EXPECT_NEAR(f.at_unit(0.5, 0.85).b, 17, 2);
    EXPECT_NEAR(f.at_unit(0.25, 0.5).b, 17, 2);          // 0.417 wide: 0.29 .. 0.71
    // No text in the second phase: where the first line would begin, left of the picture.
    int lit = 0;
    for (double x = 0.22; x < 0.28; x += 0.002)
        for (double y = 0.29; y < 0.36; y += 0.002) lit += f.at_unit(x, y).b > 30;
    EXPECT_EQ(lit, 0);
}

// "20 hours of" and "glass music" slide in from opposite sides: off screen at 2 s, in place
// from 3 s to 8 s, in blue-grey cubes.
TEST_F(IntroTest, TextSlidesInBeneathTheLogo) {
    auto lit_in_band = [](const Frame& f, double y0, double y1) {
        int lit = 0;
        for (int y = static_cast<int>(y0 / 0.999 * WINDOW_SIZE); y < y1 / 0.999 * WINDOW_SIZE; ++y)
            for (int x = 0; x < WINDOW_SIZE; ++x) {
                const Rgb c = f.at(x, y);
                lit += c.b > 40 && c.b > c.r;
            }
        return lit;
    };
    draw_at(0, 2000);
    Frame early = read_frame(GL_BACK);
    EXPECT_EQ(lit_in_band(early, 0.2, 0.4), 0);
    draw_at(0, 5000);
    Frame full = read_frame(GL_BACK);
    save_screenshot(full, "intro_logo");
    EXPECT_GT(lit_in_band(full, 0.29, 0.37), 300);   // "20 hours of", waving about y 0.3
    EXPECT_GT(lit_in_band(full, 0.21, 0.29), 300);   // "glass music"
    // Left edge of the text at x = 0.219.
    int leftmost = WINDOW_SIZE;
    for (int y = 0; y < WINDOW_SIZE / 2; ++y)
        for (int x = 0; x < WINDOW_SIZE; ++x)
            if (full.at(x, y).b > 40 && full.at(x, y).b > full.at(x, y).r) leftmost = std::min(leftmost, x);
    EXPECT_NEAR(leftmost, 0.219 / 0.999 * WINDOW_SIZE, 4);
}

// The game's path adds the picture once at four times the brightness instead of four times;
// the pictures agree through the fades of both phases, and neither path draws from the
// generator.
TEST_F(IntroTest, GamePathAgreesWithTheLiteralPath) {
    const struct {
        const char* name;
        uint32_t phase, counter;
    } cases[] = {{"intro_logo_fading_in", 0, 2200}, {"intro_logo_full", 0, 5000}, {"intro_partner_fading_out", 1, 9300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gltest::PathPictures p = gltest::draw_on_both_paths([] { random_state = 777; },
                                                                   [&c] {
                                                                       draw_at(c.phase, c.counter);
                                                                       return read_frame(GL_BACK);
                                                                   });
        EXPECT_EQ(p.game_random, 777u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(gltest::paths_match(p, c.name));
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);   // the texture stage is left as the other screens expect
    }
}

TEST_F(IntroTest, SameInputsDrawTheSamePicture) {
    draw_at(0, 4500, 7777);
    Frame first = read_frame(GL_BACK);
    draw_at(0, 4500, 7777);
    Frame second = read_frame(GL_BACK);
    EXPECT_EQ(first.rgb, second.rgb);
    draw_at(0, 4500, 7000);   // another clock moves the wave and the spin
    EXPECT_NE(read_frame(GL_BACK).rgb, first.rgb);
}

}  // namespace
