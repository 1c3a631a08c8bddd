// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/soak_status.h: what the observer (linked into the checked program) publishes after
// every picture, display call and key, and the soak's driver and the end-to-end tests read (the
// latter through e2e_status): a plain record in a shared file.
#pragma once
#include <cstdint>

struct SoakStatus {
    uint32_t sequence;           // odd while the observer writes, even when the record is whole
    uint32_t pid;
    uint64_t pictures;           // buffer swaps so far
    uint64_t updates;            // records written: after every picture and every display call
    int32_t screen;              // screen_state
    int32_t menu_item;
    int32_t capturing;           // capturing_binding
    int32_t play_mode;
    int32_t pause_selection;
    int32_t end_fade;
    int32_t piece_row;
    int32_t piece_column;
    int32_t power_bar;
    int32_t name_entry;          // the score table waits for a name
    uint32_t level;
    uint32_t key_binding[6];
    int32_t piece_grid[4][4];
    int32_t board[24][10];
    uint64_t mode_pictures[3];   // pictures drawn in falling, ball and driller play
    uint64_t games;              // games started (the playing screen entered from the menu)
    int32_t music_track;         // playlist slot of the game track playing, 0 for none
    // What the end-to-end tests wait for (new fields go at the end: e2e_status prints by name).
    uint32_t intro_phase;        // 0 the logo, 1 the partner picture, 2 done
    uint32_t intro_counter;      // ms into the current intro picture; keys count from 3000
    uint64_t keys;               // key presses handed to the screens' callbacks (no modifiers)
    int32_t window_width;        // the window as the program last asked GLUT for it
    int32_t window_height;
    uint32_t music_volume;       // the settings record, as the exit handler will write it
    uint32_t sfx_volume;
    int32_t fullscreen;
    uint32_t score;              // booked points
    uint32_t popups_waiting;     // score pop-ups whose points are not booked yet
    uint32_t pieces_locked;
    uint32_t name_length;        // characters typed at the score table's name entry
    uint64_t window_id;          // the X window drawn into (tests find theirs by it, not by title)
    int32_t replay_mode;         // 0 off, 1 recording, 2 playing back
    int32_t replay_progress;     // while playing back: 0 going, 1 finished, 2 failed
    int32_t window_status;       // what GLUT last told the program of its window: -1 nothing
                                 // yet, else GLUT_HIDDEN 0 ... GLUT_FULLY_COVERED 3
    int32_t sound_buffer_step;   // the sound device's buffer, 0 the shortest: a step up is a
                                 // device changed because the machine kept the mixing late
};
