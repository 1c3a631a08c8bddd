// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/replay_screen.h: watching a recorded game on the playing screen, at 1x to 8x.
#pragma once
#include <cstdint>

// `kolvane3000 --replay FILE`: false (the reason on stderr) when the file cannot be shown.
// Escape then ends the program.
bool start_watching_file(const char* path);
// From the score table: the last game (REPLAY_LAST) or a place 0..9; Escape goes back to the
// table. False when that entry has no replay of its own.
bool start_watching_slot(int32_t slot);
