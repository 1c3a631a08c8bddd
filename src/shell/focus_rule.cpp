// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/focus_rule.cpp: where the keyboard focus is, from the window tree.
#include "shell/focus_rule.h"

namespace {

constexpr int MAX_TREE_DEPTH = 64;   // deeper than any desktop nests; a broken answer cannot loop

// Whether `window` is `outer` or lies inside it.
bool within(uint64_t window, uint64_t outer, ParentOf parent_of, void* context) {
    for (int depth = 0; window != 0 && depth < MAX_TREE_DEPTH; ++depth) {
        if (window == outer) return true;
        window = parent_of(window, context);
    }
    return false;
}

}  // namespace

FocusPlace judge_focus(uint64_t focus, uint64_t game_window, ParentOf parent_of, void* context) {
    if (focus == FOCUS_NONE || focus == FOCUS_POINTER_ROOT || game_window == 0) return FocusPlace::UNKNOWN;
    if (within(focus, game_window, parent_of, context)) return FocusPlace::GAME;
    // The focus on a window around the game's sends the keys to the window under the pointer
    // when that lies inside it: the game's, whenever the pointer is over it.
    if (within(game_window, focus, parent_of, context)) return FocusPlace::UNKNOWN;
    return FocusPlace::ELSEWHERE;
}
