// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/key_repeat.cpp: the latest release of an ordinary and of a special key.
#include "base/key_repeat.h"

#include <cstdint>

#include "base/screen_state.h"

namespace {

constexpr uint32_t SAME_MOMENT_MS = 1;   // a repeat's release and press come in one go

struct Release {
    bool seen = false;
    int key = 0;
    uint32_t at = 0;   // elapsed milliseconds
};
Release last_key_release;
Release last_special_release;

void note(Release& r, int key) {
    r.seen = true;
    r.key = key;
    r.at = elapsed_time_source();
}

bool repeats(const Release& r, int key) {
    return r.seen && r.key == key && elapsed_time_source() - r.at <= SAME_MOMENT_MS;
}

}  // namespace

void note_key_release(unsigned char key, int, int) { note(last_key_release, key); }
void note_special_release(int key, int, int) { note(last_special_release, key); }
bool key_is_repeat(unsigned char key) { return repeats(last_key_release, key); }
bool special_is_repeat(int key) { return repeats(last_special_release, key); }
