// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/replay_store.h: the kept replays: the last game, and one for each score-table entry,
// beside the score file under the same directory rules (here, else the per-user directory).
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t REPLAY_LAST = -1;   // the slot of the last game

// The file name of a slot: REPLAY_LAST or a score-table place 0..9.
std::string replay_slot_name(int32_t slot);
// Where a slot's file is (here first, then the per-user directory); "" when there is none.
std::string find_replay_slot(int32_t slot);
// Keeps a finished game as the last game; an empty image removes the old one.
void keep_last_game(const std::string& file);
// The score table took a new entry at `place`: the entries below moved down, and so do their
// replays; the one that left the table is removed; the last game becomes the entry's own when
// its score is the entry's.
void keep_replay_for_entry(int32_t place);
