// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/picture_compare.h: holds the game's drawing path to the literal one. The same
// inputs are drawn by both paths; the pictures must agree to a peak signal-to-noise ratio a player
// cannot tell apart (whole picture and every 32 x 32 tile), and both paths must make the same
// draws from the shared generator. Both pictures and an amplified difference are saved to
// <build>/test-output for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "literal/literal_backend.h"
#include "base/random.h"
#include "gfx/meshes.h"
#include "gl_test_window.h"

namespace gltest {

constexpr double WHOLE_PSNR_FLOOR = 40.0;   // dB over the whole picture
constexpr double TILE_PSNR_FLOOR = 30.0;    // dB in the worst tile
constexpr int PSNR_TILE = 32;               // pixels; tiles at the right and top edges may be smaller
constexpr int DIFFERENCE_GAIN = 16;         // how much the saved difference picture amplifies

// The PSNR of a mean squared error over 8-bit channels; identical pictures give +infinity.
inline double psnr_of(double mean_squared_error) {
    if (mean_squared_error <= 0.0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mean_squared_error);
}

struct PictureDifference {
    double whole_psnr = 0.0;   // dB over every channel of every pixel
    double worst_tile_psnr = 0.0;
    int worst_tile_x = 0;      // lower-left pixel of the worst tile
    int worst_tile_y = 0;
    int largest = 0;           // largest channel difference anywhere
};

// Both frames must have the same size.
inline PictureDifference measure_difference(const Frame& a, const Frame& b) {
    PictureDifference d;
    double whole = 0.0;
    double worst_tile_error = -1.0;
    for (int ty = 0; ty < a.height; ty += PSNR_TILE) {
        for (int tx = 0; tx < a.width; tx += PSNR_TILE) {
            double tile = 0.0;
            int samples = 0;
            for (int y = ty; y < std::min(ty + PSNR_TILE, a.height); ++y) {
                for (int x = tx; x < std::min(tx + PSNR_TILE, a.width); ++x) {
                    const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
                    for (int k = 0; k < 3; ++k) {
                        const int e = a.rgb[i + k] - b.rgb[i + k];
                        tile += static_cast<double>(e * e);
                        d.largest = std::max(d.largest, std::abs(e));
                    }
                    samples += 3;
                }
            }
            whole += tile;
            const double error = tile / samples;
            if (error > worst_tile_error) {
                worst_tile_error = error;
                d.worst_tile_x = tx;
                d.worst_tile_y = ty;
            }
        }
    }
    d.whole_psnr = psnr_of(whole / (static_cast<double>(a.width) * a.height * 3));
    d.worst_tile_psnr = psnr_of(worst_tile_error);
    return d;
}

// Every channel's absolute difference times DIFFERENCE_GAIN, clamped: black where equal.
inline Frame amplified_difference(const Frame& a, const Frame& b) {
    Frame d;
    d.width = a.width;
    d.height = a.height;
    d.rgb.resize(a.rgb.size());
    for (size_t i = 0; i < a.rgb.size(); ++i)
        d.rgb[i] = static_cast<uint8_t>(std::min(255, std::abs(a.rgb[i] - b.rgb[i]) * DIFFERENCE_GAIN));
    return d;
}

// Saves <name>_literal, <name>_game and <name>_difference, then checks the floors.
inline ::testing::AssertionResult pictures_match(const Frame& literal, const Frame& game, const std::string& name) {
    save_screenshot(literal, name + "_literal");
    save_screenshot(game, name + "_game");
    if (literal.width != game.width || literal.height != game.height || literal.rgb.size() != game.rgb.size())
        return ::testing::AssertionFailure() << name << ": the pictures differ in size";
    save_screenshot(amplified_difference(literal, game), name + "_difference");
    const PictureDifference d = measure_difference(literal, game);
    char text[256];
    std::snprintf(text, sizeof text, "%s: whole %.1f dB (floor %.0f), worst tile %.1f dB at (%d, %d) (floor %.0f), largest %d",
                  name.c_str(), d.whole_psnr, WHOLE_PSNR_FLOOR, d.worst_tile_psnr, d.worst_tile_x, d.worst_tile_y,
                  TILE_PSNR_FLOOR, d.largest);
    if (d.whole_psnr >= WHOLE_PSNR_FLOOR && d.worst_tile_psnr >= TILE_PSNR_FLOOR)
        return ::testing::AssertionSuccess() << text;
    return ::testing::AssertionFailure() << text;
}

// One draw of the same inputs on each path.
struct PathPictures {
    Frame literal, game;
    uint32_t literal_random = 0;   // random_state after the literal draw
    uint32_t game_random = 0;      // random_state after the game path's draw
};

// Runs `set_inputs` (the clock, random_state, the spectrum, the game state: everything the
// picture depends on) and then `draw` (which returns the read-back picture), once on the literal
// path and once on the game's path, and leaves the game's path selected.
inline PathPictures draw_on_both_paths(const std::function<void()>& set_inputs, const std::function<Frame()>& draw) {
    PathPictures p;
    select_draw_path(DrawPath::LITERAL);
    set_inputs();
    p.literal = draw();
    p.literal_random = random_state;
    select_draw_path(DrawPath::GAME);
    set_inputs();
    p.game = draw();
    p.game_random = random_state;
    return p;
}

// The paths agree: the same generator state afterwards (the same draws in the same order and
// count, given the same start) and pictures within the floors.
inline ::testing::AssertionResult paths_match(const PathPictures& p, const std::string& name) {
    if (p.literal_random != p.game_random)
        return ::testing::AssertionFailure() << name << ": the generator ends at " << p.literal_random
                                             << " on the literal path and at " << p.game_random << " on the game's path";
    return pictures_match(p.literal, p.game, name);
}

}  // namespace gltest
