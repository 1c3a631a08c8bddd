// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/screen_common.cpp: what the menu and the score table share: interface sounds,
// the text material, the looping intro music and the per-millisecond joystick polls.
#include <GL/freeglut.h>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "base/settings.h"
#include "gfx/meshes.h"
#include "base/screen_state.h"

void (*interface_sound_hook)(NamedSample sample) = nullptr;

int32_t play_interface_sound(NamedSample sample) {
    if (interface_sound_hook) interface_sound_hook(sample);
    return play_sample(sample);
}

void keep_intro_music(bool rewind) {
    // A playing channel is left alone, so calling this every frame restarts the music only after
    // it has stopped.
    if (sound_is_playing(intro_channel)) return;
    sound_set_volume(intro_channel, 255);
    // Started paused so that the rewind and the volume setting take effect before anything is
    // heard.
    intro_channel = sound_play_stream_paused(intro_stream);
    if (rewind) sound_rewind_stream(intro_stream);
    sound_set_volume(intro_channel, static_cast<int32_t>(settings.music_volume));
    sound_set_paused(intro_channel, false);
}

// Catches up one step per elapsed millisecond; false means the screen changed midway, and
// scores_display then skips drawing.
bool run_screen_milliseconds(int32_t screen, void (*step)()) {
    // Testing != rather than < keeps this right when the unsigned clock wraps: 4294967295 to 1
    // gives two steps.
    for (uint32_t t = prev_screen_time; t != screen_time; ++t) {
        // The count carries over between calls, so a poll falls on every 36th step whatever the
        // frame rate.
        if (++joy_poll_steps > 35) {
            joy_poll_steps = 0;
            force_joystick_poll();
            if (screen_state != screen) return false;
        }
        if (step) step();
        if (screen_state != screen) return false;
    }
    return true;
}
