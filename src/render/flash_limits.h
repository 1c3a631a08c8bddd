// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/flash_limits.h: how the reduced-flash mode softens the effects that can flash: the
// screen feedback at the edges of its waves, the level-change noise, the board's turn-over flash
// and the rows sweeping past while it turns over. Pure functions of the game's own time and of
// the random outcomes the game already draws: the mode never draws a random number of its own
// nor skips one, so a game deals the same pieces in either mode. Without the mode each function
// hands back the default value.
#pragma once
#include <cstdint>

// The screen feedback's strength follows the share of recent pictures in which its random test
// passed, measured over time rather than pictures so that a faster machine does not flicker
// faster, and it may not move faster than a full swing in FEEDBACK_SWING_MS.
constexpr float FEEDBACK_FADE_MS = 700.0f;
constexpr float FEEDBACK_SWING_MS = 600.0f;
// Below this strength a picture in which the test failed draws no feedback at all.
constexpr float FEEDBACK_INVISIBLE = 1.0f / 512.0f;

struct FeedbackFade {
    float strength = 0.0f;
    uint32_t last_ms = 0;
    bool started = false;
};

// One picture's step: the test's outcome at screen time now_ms; returns the strength (0..1) to
// draw the feedback at. A clock that went back (a new screen) starts over from nothing.
float step_feedback_fade(FeedbackFade& fade, bool passed, uint32_t now_ms);

// The level-change noise rises over NOISE_RISE_MS instead of jumping in, and falls along the
// plain sine of its timer instead of its fourth root, which drops in the last fifth of a second.
constexpr int32_t LEVEL_FREEZE_MS = 1500;
constexpr float NOISE_RISE_MS = 400.0f;
// freeze_left: the level_freeze timer; default_alpha: what the default picture uses.
float level_noise_alpha(bool reduced, int32_t freeze_left, float default_alpha);
// The noise's grain stands still in the mode (a grain that jumps every picture flickers at the
// picture rate); the random draw that places it is still made.
float level_noise_offset(bool reduced, float drawn_offset);

// The turn-over flash keeps its shape at a third of its strength.
constexpr float FLIP_FLASH_SHARE = 0.35f;
float flip_flash_alpha(bool reduced, float default_alpha);

// While the board turns over it is squashed to a line and opened out again, so every row of
// cells sweeps past each point of the board's area, a light and a dark change per row: a full
// stack gives ten or more changes a second there at 144 pictures a second, and the screen
// feedback's inverted copy doubles them. The mode dims the board's area over the turn: the
// veil's opacity rises smoothly over the first TURN_VEIL_RISE of the way to edge-on, stays at
// TURN_VEIL_MOST and falls again likewise, so the sweep's changes stay under 0.1 in luminance.
constexpr int32_t FLIP_SPAN = 1000;          // board_flip's steps from upright to upside down
constexpr float TURN_VEIL_MOST = 0.7f;
constexpr float TURN_VEIL_RISE = 0.3f;
// Opacity of the black veil over the board's area for this board_flip; 0 outside the mode.
float turn_over_veil(bool reduced, int32_t flip);

// --- the frame driver's side ---------------------------------------------------------------
// Strength the screen feedback is drawn at; 1 outside the mode.
extern float feedback_strength;
// Draws the screen feedback as the mode wants it, given this picture's outcome of the wave test
// (or a running effect): where the test passed it is drawn, with its random draws, at the faded
// strength; where it failed but the fade still shows it, it is drawn with the generator's state
// put back afterwards, so the sequence of draws is the default's.
void draw_screen_feedback_faded(bool passed);
