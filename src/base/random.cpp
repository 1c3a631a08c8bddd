// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/random.cpp: the shared generator.
#include "base/random.h"

uint32_t random_state = 1;

int32_t next_random() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int32_t>((random_state >> 16) & 0x7FFFu);
}
