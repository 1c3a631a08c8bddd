// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/flash_limits.cpp: the reduced-flash mode's fades and limits (see flash_limits.h).
#include "render/flash_limits.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "base/screen_state.h"
#include "render/screen_effects.h"

// Turns the outcome of each picture's test into a smoothed strength, and computes gentler
// opacities for the noise, the flip flash and the veil. Only the fade carries state from picture
// to picture: driver_fade is stepped once per draw_screen_feedback_faded call, and its result is
// published in feedback_strength just for the duration of the draw. The other functions depend on
// their arguments alone.
float feedback_strength = 1.0f;

namespace {
FeedbackFade driver_fade;   // the frame driver's
constexpr float PI = 3.14159265f;
}  // namespace

float step_feedback_fade(FeedbackFade& fade, bool passed, uint32_t now_ms) {
    const float target = passed ? 1.0f : 0.0f;
    // The first step returns 0 even when the test passed, so the feedback fades in from nothing.
    // This check also keeps the unsigned subtraction below from wrapping.
    if (!fade.started || now_ms < fade.last_ms) {
        fade.started = true;
        fade.last_ms = now_ms;
        fade.strength = 0.0f;
        return fade.strength;
    }
    // A stall longer than a second counts as one second: the fade goes on from where it was.
    const float dt = static_cast<float>(std::min<uint32_t>(now_ms - fade.last_ms, 1000u));
    fade.last_ms = now_ms;
    const float followed = fade.strength + (target - fade.strength) * (1.0f - std::exp(-dt / FEEDBACK_FADE_MS));
    const float most = dt / FEEDBACK_SWING_MS;
    fade.strength = std::clamp(followed, fade.strength - most, fade.strength + most);
    fade.strength = std::clamp(fade.strength, 0.0f, 1.0f);
    return fade.strength;
}

float level_noise_alpha(bool reduced, int32_t freeze_left, float default_alpha) {
    if (!reduced) return default_alpha;
    const float left = static_cast<float>(std::clamp(freeze_left, 0, LEVEL_FREEZE_MS));
    const float rise = std::min(1.0f, (static_cast<float>(LEVEL_FREEZE_MS) - left) / NOISE_RISE_MS);
    const float smooth_rise = rise * rise * (3.0f - 2.0f * rise);
    // With 1500 left the rise is 0 and the sine 1; with 1100 left the rise is complete and the
    // sine, about 0.91, takes over, reaching 0 with the timer.
    const float fall = std::sin(left * PI / 3000.0f);
    return std::min(smooth_rise, fall);
}

float level_noise_offset(bool reduced, float drawn_offset) { return reduced ? 0.0f : drawn_offset; }

float flip_flash_alpha(bool reduced, float default_alpha) {
    return reduced ? default_alpha * FLIP_FLASH_SHARE : default_alpha;
}

float turn_over_veil(bool reduced, int32_t flip) {
    if (!reduced) return 0.0f;
    const float p = static_cast<float>(std::clamp(std::abs(flip), 0, FLIP_SPAN)) / static_cast<float>(FLIP_SPAN);
    const float from_rest = 2.0f * std::min(p, 1.0f - p);   // 0 upright or upside down, 1 edge-on
    // A flip of 75 gives from_rest 0.15, x 0.5 and opacity 0.35; from 150 to 850 x stays 1.
    const float x = std::min(1.0f, from_rest / TURN_VEIL_RISE);
    return TURN_VEIL_MOST * x * x * (3.0f - 2.0f * x);
}

void draw_screen_feedback_faded(bool passed) {
    const float strength = step_feedback_fade(driver_fade, passed, screen_time);
    // Tested after the step, so the fade keeps its clock on undrawn pictures too.
    if (!passed && strength < FEEDBACK_INVISIBLE) return;
    feedback_strength = strength;
    if (passed) {
        draw_screen_feedback();
    } else {
        const uint32_t kept = random_state;
        draw_screen_feedback();
        random_state = kept;
    }
    feedback_strength = 1.0f;
}
