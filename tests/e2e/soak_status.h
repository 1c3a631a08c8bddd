// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/soak_status.h: what the soak's observer (linked into the checked program) publishes
// after every picture, and the soak's driver reads: a plain record in a shared file.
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
};
