// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/scene.h: the scene behind the board of the playing and paused screens, moving with
// the music: the wire grid of the late levels, the dithered equaliser band, the level scene, the
// spectrum along the screen edges and the current track's texts. It also keeps spectrum_peaks
// (declared in audio/game_audio.h), the decaying spectrum that other renderers read.
#pragma once
#include <cstdint>

constexpr int32_t SCENE_SPECTRUM_BINS = 512;
constexpr uint32_t WIRE_GRID_FIRST_LEVEL = 35;
constexpr float SPECTRUM_PEAK_DECAY = 0.95f;   // per drawn frame
constexpr int32_t TICKER_WINDOW = 16;          // characters of the comment shown at once
constexpr int32_t TRACK_TAG_TEXT_SIZE = 256;   // longest tag text kept, with its zero

// Draws the whole scene. Expects the game display's background state: gluOrtho2D(0, 0.999, 0,
// 0.999), model-view mode, lighting with light 0, depth test and depth writes on. Returns with
// texturing, depth test and depth writes on, blending off and lighting on; the model-view matrix
// holds whatever the last text cell left. Draws 1024 values from the shared generator (the
// equaliser's dither) and updates spectrum_peaks once.
void draw_scene();

// The level picture over the whole window, the first layer of a playing picture. Expects the
// frame driver's state for it: the level picture's texture bound, white material, the normal
// facing the viewer and the unit square's frame moved to the window's centre. Leaves the level
// picture's texture bound. Draws nothing before the first level picture exists.
void draw_level_picture();

// Where the spectrum comes from: the sound layer's 512 magnitudes, lowest frequency first.
// Tests point it at a fixed array. A null result counts as silence.
extern const float* (*spectrum_source)();

// Where the track texts come from: the 8-bit text of an ID3v2 frame ("TIT2", "TPE1", "COMM") of
// the current game track into out (at most out_size - 1 characters and a zero), and, for the
// comment ticker, the frame length in characters (raw bytes for an 8-bit frame, half of them
// for UTF-16). False when the frame is missing or too short. Tests replace it.
extern bool (*track_tag_source)(const char* frame, char* out, int32_t out_size,
                                int32_t* ticker_length);

// The procedural texture slot the level scenes carry at screen time t: it changes every 25 s.
int32_t scene_texture_slot(float t);

// The comment ticker's window at screen time ms: the string is 16 blanks, the comment and two
// blanks; the window starts at (ms / 512) mod (ticker_length + 14) and holds up to 16 characters
// up to the string's end. A start beyond the string's end (a frame length that claims more than
// the decoded text holds) gives an empty window. window needs TICKER_WINDOW + 1 bytes.
void ticker_window(const char* comment, int32_t ticker_length, uint32_t ms, char* window);
