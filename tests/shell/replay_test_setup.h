// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/replay_test_setup.h: the program's state as the replay tests start a session
// through the frame driver's call: no message boxes, the default settings with all 40 levels
// open, the test's own clock and pad, no observers, no replay running.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/platform.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "shell/replay_core.h"

inline void reset_replay_test_state(uint32_t (*clock)(), void (*pad_poll)()) {
    message_boxes_enabled = false;
    set_default_settings();
    level_count = 40;
    levels_unlocked = 40;
    install_screen_callbacks = nullptr;
    load_level_image_hook = nullptr;
    elapsed_time_source = clock;
    force_joystick_poll = pad_poll;
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    replay_mode = REPLAY_OFF;
    joy_poll_steps = 0;
    std::memset(joy_hold, 0, sizeof joy_hold);
    pause_selection = 0;
}
