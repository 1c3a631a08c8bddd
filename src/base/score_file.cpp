// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/score_file.cpp: the ten-place score table, its defaults, the scrambled file and
// the game lengths it unlocks.
#include "base/settings.h"
#include "base/files_local.h"

#include <cstring>

ScoreEntry score_table[SCORE_TABLE_SIZE];
uint32_t levels_unlocked = 40;

// Chained XOR: byte k is mixed with the stored (scrambled) byte before it, so unscrambling
// must run downwards while the byte below is still the stored one.
void scramble_score_bytes(uint8_t* bytes, size_t count) {
    for (size_t k = 1; k < count; ++k)
        bytes[k] ^= static_cast<uint8_t>(bytes[k - 1] * SCORE_SCRAMBLE_K * k);
}

void unscramble_score_bytes(uint8_t* bytes, size_t count) {
    for (size_t k = count; k-- > 1;)
        bytes[k] ^= static_cast<uint8_t>(bytes[k - 1] * SCORE_SCRAMBLE_K * k);
}

void set_default_score_table() {
    static const uint32_t SCORES[SCORE_TABLE_SIZE] = {500000000, 100000000, 75000000, 50000000,
                                                      40000000,  30000000,  20000000, 10000000,
                                                      5000000,   1000000};
    static const int32_t LEVELS[SCORE_TABLE_SIZE] = {-1, -2, -3, 35, 30, 25, 20, 15, 10, 5};
    for (int32_t i = 0; i < SCORE_TABLE_SIZE; ++i) {
        score_table[i].score = SCORES[i];
        score_table[i].level = LEVELS[i];
        std::memcpy(score_table[i].name, "N.A", 3);
        score_table[i].padding = 0;
    }
}

// Only the full values count: the defaults -1..-3 look like finished games on screen (the
// table shows the low 16 bits) but unlock nothing.
void derive_levels_unlocked() {
    for (const ScoreEntry& entry : score_table) {
        if (entry.level == FINISHED_80 || entry.level == FINISHED_60) levels_unlocked = 80;
        if (entry.level == FINISHED_40 && levels_unlocked < 60) levels_unlocked = 60;
    }
}

static bool write_score_table_to(const std::string& path) {
    uint8_t bytes[SCORE_FILE_BYTES];
    std::memcpy(bytes, score_table, sizeof bytes);
    scramble_score_bytes(bytes, sizeof bytes);
    return write_file_replacing(path, bytes, sizeof bytes);
}

// A short file keeps its bytes; the missing ones count as zero stored bytes.
static bool read_score_table_from(const std::string& path) {
    uint8_t bytes[SCORE_FILE_BYTES] = {};
    size_t got = 0;
    if (!read_small_file(path, bytes, sizeof bytes, &got)) return false;
    unscramble_score_bytes(bytes, sizeof bytes);
    std::memcpy(score_table, bytes, sizeof bytes);
    derive_levels_unlocked();
    return true;
}

void load_score_table() {
    levels_unlocked = 40;
    if (read_score_table_from(SCORE_FILE_NAME)) return;
    set_default_score_table();
    if (write_score_table_to(SCORE_FILE_NAME)) return;
    const std::string fallback = fallback_path(SCORE_FILE_NAME);
    if (read_score_table_from(fallback)) return;
    set_default_score_table();
    write_score_table_to(fallback);   // the default table unlocks nothing
}

void save_score_table() {
    if (write_score_table_to(SCORE_FILE_NAME)) return;
    write_score_table_to(fallback_path(SCORE_FILE_NAME));
}
