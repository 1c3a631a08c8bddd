// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/background_parts.h: what the menu and the score-table backgrounds share; nothing
// outside their two files includes it.
#pragma once
#include <GL/gl.h>

#include <cstdint>

#include "gfx/draw_backend.h"
#include "gfx/textures.h"

namespace background {

void bind_texture(uint32_t name);
void bind_picture(const ImageTexture& picture);
float fraction(float v);
// The perspective both backgrounds start from; selects the model-view matrix.
void perspective_view();

// The noise veil: the speckle texture jumps sideways every picture, its strength swells and fades
// with the clock and the spectrum. Leaves its texture, blend and material set (the score table's
// panel blends as the veil left it); `drawn` false sets them without drawing.
void noise_veil(float t, bool drawn);

// A flat quad with the normal (0, 0, 1) over (x0, y0)-(x1, y1) with the current colour and
// material; `coords` the texture coordinates of its four corners in the same order (or none).
void flat_quad(float x0, float y0, float x1, float y1, const float coords[4][2] = nullptr);

// A batch whose vertices the layer writes in place, for layers that place many vertices on the
// CPU at once. It is drawn with the OpenGL state current at draw() and may be drawn again with
// other state (another matrix, another texture) until the next batch of the picture is begun:
// the menu's tile layers draw one checkerboard four times.
class PlacedBatch {
public:
    // Room for `max_vertices`, every attribute to be written by the caller (the colour only for
    // COLOUR_PER_VERTEX); null when refused.
    DrawVertex* begin(GLenum mode, int32_t max_vertices, TextureDetail detail = DETAIL_AS_MADE,
                      BatchColour colour = COLOUR_PER_VERTEX);
    void end(int32_t count) { batch_.count = batch_.vertices != nullptr ? count : 0; }
    void draw() const {
        if (batch_.count > 0) draw_backend().draw(batch_);
    }

private:
    DrawBatch batch_ = {};
};

// A vertex at (x, y, z) with the texture coordinate (s, t), the colour `rgba` and the normal (0, 0, 1).
inline DrawVertex flat_vertex(float x, float y, float z, float s, float t, const float rgba[4]) {
    return DrawVertex{s, t, rgba[0], rgba[1], rgba[2], rgba[3], 0.0f, 0.0f, 1.0f, x, y, z};
}
// The same for a batch of one colour (COLOUR_CURRENT), which reads no vertex colour.
inline DrawVertex flat_vertex(float x, float y, float z, float s, float t) {
    return DrawVertex{s, t, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, x, y, z};
}

}  // namespace background
