// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/test_flash_limits.cpp: the reduced-flash mode's fades: the screen feedback's
// strength follows the share of passing pictures by time, whatever the picture rate, and never
// jumps; the level-change noise rises and falls over a third of a second or more; the veil over
// the turning board fades in and out; outside the mode every value is the default's; and the
// faded feedback draws exactly the default's random numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/flash_settings.h"
#include "render/flash_limits.h"
#include "render_fixture.h"

using namespace rendertest;

namespace {

// A fixed stream of test outcomes, true in `share` of the pictures (no generator involved).
struct Outcomes {
    uint32_t state = 99;
    bool next(double share) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) < static_cast<uint32_t>(share * 16777216.0);
    }
};

// Runs the fade for `seconds` at `rate` pictures a second; returns the strengths per picture.
std::vector<float> run_fade(FeedbackFade& fade, double rate, double seconds, double share, double start_ms = 100000.0) {
    Outcomes outcomes;
    std::vector<float> out;
    const int pictures = static_cast<int>(seconds * rate);
    for (int i = 0; i < pictures; ++i) {
        const uint32_t now = static_cast<uint32_t>(start_ms + 1000.0 * i / rate);
        out.push_back(step_feedback_fade(fade, outcomes.next(share), now));
    }
    return out;
}

TEST(FlashLimits, FeedbackFadeFollowsTheShareByTimeNotPictures) {
    for (double share : {0.0, 0.3, 0.7, 1.0}) {
        SCOPED_TRACE(share);
        FeedbackFade at60, at144;
        const float s60 = run_fade(at60, 60.0, 4.0, share).back();
        const float s144 = run_fade(at144, 144.0, 4.0, share).back();
        EXPECT_NEAR(s60, share, 0.15);
        EXPECT_NEAR(s144, share, 0.1);
    }
    // From nothing to all passing: the same curve at either rate, and not a jump.
    FeedbackFade at60, at144;
    const std::vector<float> a = run_fade(at60, 60.0, 1.0, 1.0);
    const std::vector<float> b = run_fade(at144, 144.0, 1.0, 1.0);
    EXPECT_NEAR(a[30], b[72], 0.02);   // half a second in
    EXPECT_GT(a[30], 0.3f);
    EXPECT_LT(a[30], 0.7f);
}

TEST(FlashLimits, FeedbackNeverMovesFasterThanItsSwing) {
    for (double rate : {10.0, 60.0, 144.0}) {
        SCOPED_TRACE(rate);
        FeedbackFade fade;
        // Alternating quarter seconds of all-pass and all-fail, the worst the test could do.
        uint32_t last_ms = 0;
        float last = 0.0f;
        for (int i = 0; i < static_cast<int>(2.0 * rate); ++i) {
            const uint32_t now = static_cast<uint32_t>(100000.0 + 1000.0 * i / rate);
            const float s = step_feedback_fade(fade, (now / 250) % 2 == 0, now);
            if (i > 0) {
                ASSERT_LE(std::fabs(s - last), static_cast<float>(now - last_ms) / FEEDBACK_SWING_MS + 1e-4f) << i;
            }
            last = s;
            last_ms = now;
        }
    }
}

TEST(FlashLimits, FeedbackFadeStartsOverWhenTheClockGoesBack) {
    FeedbackFade fade;
    run_fade(fade, 60.0, 3.0, 1.0, 50000.0);
    EXPECT_GT(fade.strength, 0.9f);
    EXPECT_EQ(step_feedback_fade(fade, true, 10), 0.0f);   // a new game's clock
    EXPECT_GT(step_feedback_fade(fade, true, 200), 0.0f);
}

TEST(FlashLimits, LevelNoiseRisesAndFallsOverAThirdOfASecond) {
    float last = level_noise_alpha(true, LEVEL_FREEZE_MS, 1.0f);
    EXPECT_EQ(last, 0.0f);                         // no jump at the change
    int rose_at = -1, fell_at = -1;
    for (int left = LEVEL_FREEZE_MS - 1; left >= 0; --left) {
        const float a = level_noise_alpha(true, left, 1.0f);
        ASSERT_LE(std::fabs(a - last), 0.006f) << left;   // at most 0.6 % a millisecond
        if (rose_at < 0 && a >= 0.9f) rose_at = LEVEL_FREEZE_MS - left;
        if (rose_at >= 0 && fell_at < 0 && a <= 0.1f) fell_at = left;
        last = a;
    }
    EXPECT_GE(rose_at, 250);   // from nothing to 0.9: at least a quarter of a second
    EXPECT_GE(LEVEL_FREEZE_MS - rose_at - fell_at, 333);
    EXPECT_EQ(level_noise_alpha(true, 0, 1.0f), 0.0f);
    EXPECT_EQ(level_noise_offset(true, 0.37f), 0.0f);   // the grain stands still
}

// The veil over the turning board: none at rest, full while the board is near edge-on, and a
// fade between that is itself no flash (no step of more than a hundredth).
TEST(FlashLimits, TurnOverVeilFadesInAndOutWithTheTurn) {
    for (const auto& [from, to] : {std::pair<int32_t, int32_t>{-1, -FLIP_SPAN}, {FLIP_SPAN - 1, 0}}) {
        SCOPED_TRACE(from);
        float last = turn_over_veil(true, from);
        EXPECT_LT(last, 0.01f);
        float most = 0.0f;
        for (int32_t flip = from; flip != to;) {
            flip += to < from ? -1 : 1;
            const float v = turn_over_veil(true, flip);
            ASSERT_LE(std::fabs(v - last), 0.01f) << flip;
            most = std::max(most, v);
            last = v;
        }
        EXPECT_EQ(last, 0.0f);
        EXPECT_EQ(most, TURN_VEIL_MOST);
        EXPECT_EQ(turn_over_veil(true, from + (to - from) / 2), TURN_VEIL_MOST);   // edge-on
    }
}

TEST(FlashLimits, OutsideTheModeEveryValueIsTheDefault) {
    EXPECT_EQ(level_noise_alpha(false, 1500, 0.875f), 0.875f);
    EXPECT_EQ(level_noise_alpha(false, 3, 0.125f), 0.125f);
    EXPECT_EQ(level_noise_offset(false, 0.37f), 0.37f);
    EXPECT_EQ(flip_flash_alpha(false, 0.6f), 0.6f);
    EXPECT_LT(flip_flash_alpha(true, 1.0f), 0.5f);
    for (int32_t flip : {-1, -500, -999, FLIP_SPAN - 1, 500}) EXPECT_EQ(turn_over_veil(false, flip), 0.0f);
    EXPECT_EQ(feedback_strength, 1.0f);
}

// The faded feedback draws with the test's outcome: where the test passed it makes the default's
// draws; where it failed but the fade still shows it, the generator's state is put back.
class FadedFeedbackDraws : public RenderTest {};

TEST_F(FadedFeedbackDraws, TheGeneratorSequenceIsTheDefaults) {
    // The default's draws for one passing picture, after the first 2.56 s of tearing: stray
    // tears then draw per row.
    set_clock(3016);
    random_state = 777;
    draw_screen_feedback();
    const uint32_t expected = random_state;
    ASSERT_GT(draws_between(777, expected), 256);
    // With the fade up, a passing picture makes the same draws at its strength.
    for (uint32_t ms = 1000; ms <= 3000; ms += 100) {
        set_clock(ms);
        draw_screen_feedback_faded(true);
    }
    set_clock(3016);
    random_state = 777;
    draw_screen_feedback_faded(true);
    EXPECT_EQ(random_state, expected);
    // A failing picture with the fade still up draws the feedback and no number.
    set_clock(3032);
    random_state = 777;
    draw_screen_feedback_faded(false);
    EXPECT_EQ(random_state, 777u);
    EXPECT_EQ(feedback_strength, 1.0f);
}

}  // namespace
