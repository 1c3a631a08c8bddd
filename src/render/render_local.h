// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/render_local.h: what the files of the renderer share and nothing outside includes.
#pragma once
#include <GL/gl.h>

#include "gfx/meshes.h"
#include "gfx/textures.h"

constexpr float RENDER_PI = 3.14159265358979f;

inline void bind_slot(int slot) {
    glBindTexture(GL_TEXTURE_2D, procedural_textures[slot]);
}

// A picture texture's name, or 0 (no texture) when the picture is missing.
inline GLuint picture_name(const ImageTexture& image) {
    return image.texture < 0 ? 0u : static_cast<GLuint>(image.texture);
}

// The second half of draw_board: the falling piece, previews, ball play and driller play.
// Runs with the board transform loaded, as the cells left it.
void draw_board_pieces();
