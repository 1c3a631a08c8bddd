// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/level_scenes.h: the eight animated arrangements of textured cubes that form the middle
// layer of the background scene, one per band of levels. Each frame recomputes every cube from
// the screen clock, the spectrum peaks and fixed counters; nothing lives on between frames.
#pragma once
#include <cstdint>

enum LevelScene : int32_t {
    SCENE_FRACTAL = 0,      // levels 1..4
    SCENE_STREAM,           // 5..9
    SCENE_BALL,             // 10..14
    SCENE_WAVES,            // 15..19
    SCENE_PLANES,           // 20..24
    SCENE_TWIN_STREAMS,     // 25..29
    SCENE_SWIRL,            // 30..34
    SCENE_TUNNEL,           // 35 and above (also the completion markers)
    LEVEL_SCENE_COUNT
};

// The fractal's pattern: the same starting value every frame, so the same leaf cubes are drawn
// in every frame and only their placement and size move.
constexpr uint32_t SPONGE_SEED = 0x600D5EEDu;
constexpr uint32_t SPONGE_MULTIPLIER = 0x815A7C39u;
constexpr int32_t SPONGE_DEPTH = 1000;   // counters run 1000, 62, 3, 0: four subdivisions

LevelScene level_scene_for(uint32_t level);

// Draws the scene of the current level. Called by draw_scene with texturing, lighting, depth
// test and depth writes on and the scene texture bound. Pushes and pops its own projection;
// leaves the diffuse material at the scene colour and the ambient material black.
void draw_level_scene();

// One Menger-sponge step over the box (x0, y0, z0)-(x1, y1, z1): 20 of 27 sub-boxes kept, the
// pattern value multiplied once per kept sub-box; recurses while depth >= 2 with depth / 16,
// else draws the leaf cubes whose pattern bit is set and whose centre lies inside radius 0.7.
void draw_sponge(float x0, float y0, float z0, float x1, float y1, float z1, int32_t depth,
                 uint32_t pattern);

// What the last frame drew, for the benchmark and the tests: the scene and its cube count.
// draw_level_scene resets the count; draw_sponge only adds to it.
extern LevelScene drawn_level_scene;
extern uint32_t scene_cube_count;
