// SPDX-License-Identifier: GPL-3.0-or-later
// src/render/replay_mark.h: the small mark that tells a watched replay from a game in play.
#pragma once
#include <cstdint>

// Draws "REPLAY" with the speed (or "PAUSE") in the bottom right corner and, when `message` is not
// null, the message in two lines across the middle (a replay that ended or stopped).
void draw_replay_mark(int32_t speed, bool held, const char* message, const char* message2);
