// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/screen_effects.h: the layers that give the playing screen its restless look: the
// score particles, the interference (scan-line bands, speckle, cloud) and the screen feedback.
#pragma once

// The pop-up digit particles drifting into the score display.
void draw_score_particles();
// Stippled scan-line bands, the scrolling speckle layer and the level-tinted cloud layer. Sets
// the polygon stipple pattern that the pause and end-of-game texts draw with later in the frame.
void draw_interference();
// Blends a random eighth of the cloud texture towards its drifting noise and uploads it
// (the middle of draw_interference).
void update_cloud_texture();
// Copies the frame into the screen-copy texture and draws it back enlarged, rippled or torn,
// with an inverting blend.
void draw_screen_feedback();
