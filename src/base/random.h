// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/random.h: the one random generator of the main thread. Game rules and renderers
// draw from it in one sequence; the order of draws is part of the game (the piece sequence of
// a new game is a fixed fact).
#pragma once
#include <cstdint>

constexpr int32_t RANDOM_MAX = 32767;

extern uint32_t random_state;   // starts at 1, never reseeded by the game (tests may set it)

// state = state * 214013 + 2531011 (mod 2^32); returns bits 16..30 of the new state: 0..32767.
int32_t next_random();
