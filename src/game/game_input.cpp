// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game_input.cpp: the playing and paused screens' input: the six bindings turned
// into action flags, the joystick's four-poll hold, the pause menu and quitting to the scores.
#include <limits>

#include "game/game.h"
#include "game/game_local.h"
#include "base/screen_state.h"

constexpr unsigned char KEY_ESCAPE = 27;
constexpr int KEY_UP = 101;     // GLUT_KEY_UP
constexpr int KEY_DOWN = 103;   // GLUT_KEY_DOWN
constexpr int AXIS_THRESHOLD = 500;
constexpr int32_t JOY_HOLD_POLLS = 3;   // a hold acts once it has lasted more polls than this

static bool is_character_binding(uint32_t binding) { return (binding & BINDING_KIND_BIT) != 0; }
static uint32_t binding_code(uint32_t binding) { return binding & BINDING_CODE_MASK; }

bool joy_binding_holds(uint32_t binding, unsigned int buttons, int x, int y, int z) {
    if (!is_character_binding(binding)) return (binding_code(binding) & buttons) != 0;
    switch (binding_code(binding)) {
    case 0: return x < -AXIS_THRESHOLD;
    case 1: return x > AXIS_THRESHOLD;
    case 2: return y < -AXIS_THRESHOLD;
    case 3: return y > AXIS_THRESHOLD;
    case 4: return z < -AXIS_THRESHOLD;
    case 5: return z > AXIS_THRESHOLD;
    default: return false;   // an unknown direction never matches
    }
}

// The pause muffled the music; resuming gives back the sound the play had before.
static void resume_game() {
    cue_lowpass(muffled_play());
    cue_sample(SAMPLE_GLTCH02);
    screen_state = SCREEN_PLAYING;
}

static void select_pause_item(int32_t item) {
    if (pause_selection == item) return;
    cue_sample(SAMPLE_GLTCH04);
    pause_selection = item;
}

// The latest key release, if one was seen: the system's key repeat sends a release and a press
// of the same key together, so such a press within a millisecond is the key still held.
static bool release_seen = false;
static unsigned char released_key = 0;
static uint32_t released_at = 0;

static bool key_repeated(unsigned char key) {
    return release_seen && key == released_key && elapsed_time_source() - released_at <= 1u;
}

void game_keyboard_up(unsigned char key, int, int) {
    release_seen = true;
    released_key = key;
    released_at = elapsed_time_source();
}

void game_keyboard(unsigned char key, int, int) {
    const bool repeated = key_repeated(key);
    if (key == KEY_ESCAPE && repeated) return;   // held, not pressed again
    if (screen_state == SCREEN_PLAYING) {
        if (end_fade.load() == 0 && key == KEY_ESCAPE) {
            cue_lowpass(true);
            screen_state = SCREEN_PAUSED;
        }
        for (int32_t i = 0; i < ACTION_COUNT; ++i) {
            const uint32_t b = settings.key_binding[i];
            if (is_character_binding(b) && binding_code(b) == key) action_flags[i] = 1;
        }
    } else if (screen_state == SCREEN_PAUSED) {
        // A key still held from play confirms nothing: only a fresh press chooses.
        if (repeated) return;
        // Every ordinary key confirms the highlighted item; Escape always resumes.
        if (key == KEY_ESCAPE || pause_selection == 0) {
            resume_game();
        } else {
            cue_sample(SAMPLE_GLTCH01);
            quit_to_scores();
        }
    }
}

// A game the player can no longer see or steer pauses, as Escape pauses it.
static void pause_unattended_game() {
    if (screen_state != SCREEN_PLAYING || end_fade.load() != 0) return;
    cue_lowpass(true);
    screen_state = SCREEN_PAUSED;
}

void game_window_status(int status) {
    constexpr int HIDDEN = 0;          // GLUT_HIDDEN: made an icon or unmapped
    constexpr int FULLY_COVERED = 3;   // GLUT_FULLY_COVERED
    if (status == HIDDEN || status == FULLY_COVERED) pause_unattended_game();
}

void game_pad_unplugged() { pause_unattended_game(); }

void game_focus_lost() { pause_unattended_game(); }

void game_special(int key, int, int) {
    if (screen_state == SCREEN_PLAYING) {
        for (int32_t i = 0; i < ACTION_COUNT; ++i) {
            const uint32_t b = settings.key_binding[i];
            if (!is_character_binding(b) && binding_code(b) == static_cast<uint32_t>(key)) action_flags[i] = 1;
        }
    } else if (screen_state == SCREEN_PAUSED) {
        // The arrows work whatever the game bindings are.
        if (key == KEY_DOWN) select_pause_item(1);
        if (key == KEY_UP) select_pause_item(0);
    }
}

void game_joystick(unsigned int buttons, int x, int y, int z) {
    if (screen_state == SCREEN_PLAYING) {
        for (int32_t i = 0; i < ACTION_COUNT; ++i) {
            if (joy_binding_holds(settings.joy_binding[i], buttons, x, y, z)) {
                if (joy_hold[i] < std::numeric_limits<int32_t>::max()) ++joy_hold[i];
            } else {
                joy_hold[i] = 0;
            }
        }
        for (int32_t i = 0; i < ACTION_COUNT; ++i) {
            if (joy_hold[i] > JOY_HOLD_POLLS) action_flags[i] = 1;
        }
    } else if (screen_state == SCREEN_PAUSED) {
        if (buttons != 0) {
            if (pause_selection == 0) {
                resume_game();
            } else {
                cue_sample(SAMPLE_GLTCH01);
                quit_to_scores();
            }
        }
        if ((y > AXIS_THRESHOLD || z > AXIS_THRESHOLD) && pause_selection != 1) select_pause_item(1);
        if ((y < -AXIS_THRESHOLD || z < -AXIS_THRESHOLD) && pause_selection != 0) select_pause_item(0);
    }
}

void set_game_paused(bool paused) {
    if (paused) {
        cue_lowpass(true);
        screen_state = SCREEN_PAUSED;
    } else {
        resume_game();
    }
}

void quit_to_scores() {
    if (game_end_observer) game_end_observer();
    if (channel_playing(music_channel)) close_game_music();
    if (channel_playing(powerbar_channel)) cue_loop_mode(powerbar_channel, 1);
    cue_lowpass(false);   // whatever muffled the game must not muffle the menus
    cue_static(false);
    change_screen(SCREEN_SCORES);
}
