// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/focus_rule.h: where the keyboard focus is, as far as the game can tell: on its own
// window, on another one, or in a place from which the keys may still reach the game.
#pragma once
#include <cstdint>

// X's two focus values that name no window.
constexpr uint64_t FOCUS_NONE = 0;           // the keys go nowhere
constexpr uint64_t FOCUS_POINTER_ROOT = 1;   // the keys go to whatever lies under the pointer

enum class FocusPlace {
    GAME,        // the game's window or a window inside it
    ELSEWHERE,   // another window that the game's window is not inside: the keys go there
    UNKNOWN,     // nowhere, under the pointer, or a window holding the game's (its frame, the
                 // root): the keys reach the game whenever the pointer is over it
};

// The parent of a window, 0 at the root or when it cannot be asked.
using ParentOf = uint64_t (*)(uint64_t window, void* context);

FocusPlace judge_focus(uint64_t focus, uint64_t game_window, ParentOf parent_of, void* context);
