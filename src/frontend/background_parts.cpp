// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/background_parts.cpp: what the menu and the score-table backgrounds share: the
// noise veil, flat quads, the projection they start from and batches placed on the CPU.
#include "frontend/background_parts.h"

#include <GL/glu.h>

#include <cmath>

#include "audio/game_audio.h"
#include "frontend/frontend_local.h"
#include "gfx/vertex_recorder.h"

namespace background {

void bind_texture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }

void bind_picture(const ImageTexture& picture) {
    // A negative name marks a picture without a texture; it binds 0, OpenGL's default texture
    // object.
    bind_texture(picture.texture < 0 ? 0u : static_cast<uint32_t>(picture.texture));
}

// Rounds towards minus infinity, so negative input also lands in 0 to 1: -0.25 gives 0.75.
float fraction(float v) { return v - std::floor(v); }

void perspective_view() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 0.1, 10.0);
    // The model-view matrix is selected but not reset; a caller that needs identity loads it
    // itself.
    glMatrixMode(GL_MODELVIEW);
}

void noise_veil(float t, bool drawn) {
    bind_texture(procedural_textures[TEXTURE_SLOT_SPECKLE]);
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
    // The weights add up to 1, so v stays within -1 to 1 and its square is a valid alpha; the
    // spectrum value only shifts the phase of the faster wave.
    const float v = 0.25f * std::cos(0.002f * t + spectrum_peaks[8]) + 0.75f * std::sin(0.0003f * t);
    set_diffuse_colour(0.875f, 0.875f, 0.875f, v * v);
    if (!drawn) return;
    // Only the fraction matters for the jump: t = 10 gives 1.3, so u is 0.3 and the quad spans 0.3
    // to 1.3, one full texture width.
    const float u = fraction(0.13f * t);
    const float coords[4][2] = {{u, 0.0f}, {u, 1.0f}, {u + 1.0f, 1.0f}, {u + 1.0f, 0.0f}};
    flat_quad(0.0f, 0.0f, 1.0f, 1.0f, coords);
}

void flat_quad(float x0, float y0, float x1, float y1, const float coords[4][2]) {
    static VertexRecorder recorder;
    // Runs (x0, y0), (x0, y1), (x1, y1), (x1, y0); `coords` is read with the same index, so both
    // orders must change together.
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    recorder.begin(GL_QUADS, 4);
    recorder.normal(0.0f, 0.0f, 1.0f);
    for (int n = 0; n < 4; ++n) {
        if (coords != nullptr) recorder.tex(coords[n][0], coords[n][1]);
        recorder.vertex(corners[n][0], corners[n][1]);
    }
    recorder.end();
}

DrawVertex* PlacedBatch::begin(GLenum mode, int32_t max_vertices, TextureDetail detail, BatchColour colour) {
    // The count starts at 0, so draw() does nothing until end() sets it. If the reservation yields
    // null, end() keeps it at 0.
    batch_ = DrawBatch{mode, nullptr, 0, StreamSpan{nullptr, 0, 0}, colour, detail};
    batch_.vertices = draw_backend().reserve(max_vertices, batch_.span);
    return const_cast<DrawVertex*>(batch_.vertices);
}

}  // namespace background
