// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/replay_mark.cpp: the replay mark in the corner and the replay's end message.
#include "render/replay_mark.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "base/screen_state.h"
#include "gfx/text.h"
#include "render/render_local.h"

void draw_replay_mark(int32_t speed, bool held, const char* message, const char* message2) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);   // above whatever the stages left in the depth buffer
    glEnable(GL_TEXTURE_2D);
    bind_slot(0);
    char text[24];
    if (held) {
        std::snprintf(text, sizeof text, "REPLAY  PAUSE");
    } else {
        std::snprintf(text, sizeof text, "REPLAY  %dX", static_cast<int>(speed));
    }
    // A slow pulse: seen at a glance, not in the way of the board.
    const float p = 0.7f + 0.3f * std::fabs(std::sin(0.002f * static_cast<float>(elapsed_time_source())));
    set_diffuse_colour(p, 0.85f * p, 0.2f, 1.0f);
    // The bottom right corner: the one place of the playing screen that nothing else uses.
    draw_text(text, false, false, 0.71f, 0.02f, 0.004f, 0.004f);
    if (message) {
        set_diffuse_colour(1.0f, 1.0f, 1.0f, 1.0f);
        draw_text(message, false, false, 0.22f, 0.55f, 0.0045f, 0.0045f);
        if (message2) draw_text(message2, false, false, 0.22f, 0.49f, 0.0045f, 0.0045f);
    }
}
