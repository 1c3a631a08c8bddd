// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/settings.h: the settings record and the score table, and their two files.
// Loaded once at start-up; settings written at exit, the score table after each name entry.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t ACTION_COUNT = 6;

// The settings file is a raw image of this record: 68 bytes, little-endian.
struct Settings {
    int32_t window_width;            // pixels, at least 2 once the window exists
    int32_t window_height;
    uint8_t fullscreen;              // 0 windowed, non-zero full screen
    uint8_t padding[3];
    uint32_t music_volume;           // 0..255
    uint32_t sfx_volume;             // 0..255
    uint32_t key_binding[ACTION_COUNT];
    uint32_t joy_binding[ACTION_COUNT];
};
static_assert(sizeof(Settings) == 68, "the settings file is 68 bytes");

extern Settings settings;

struct ScoreEntry {
    uint32_t score;
    int32_t level;                   // or 65533/65534/65535 for a finished 40/60/80-level game
    char name[3];                    // as typed, not terminated
    uint8_t padding;
};
static_assert(sizeof(ScoreEntry) == 12, "a score entry is 12 bytes");

constexpr int32_t SCORE_TABLE_SIZE = 10;
extern ScoreEntry score_table[SCORE_TABLE_SIZE];
extern uint32_t levels_unlocked;     // 40, 60 or 80; rebuilt from the table at every start

void load_settings_and_scores();
void save_settings();                // exit handler
void save_score_table();

// --- the pieces of the two files, for the loader and its tests ---------------------------------

// Level values the game writes for a finished game of 40, 60 or 80 levels.
constexpr int32_t FINISHED_40 = 65533;
constexpr int32_t FINISHED_60 = 65534;
constexpr int32_t FINISHED_80 = 65535;

constexpr const char* SETTINGS_FILE_NAME = "Kolvane3000.cfg";
constexpr const char* SCORE_FILE_NAME = "Kolvane3000.hi";
constexpr size_t SCORE_FILE_BYTES = sizeof(ScoreEntry) * SCORE_TABLE_SIZE;   // 120

// The multiplier of the chained XOR that hides the score file from casual editing.
constexpr uint32_t SCORE_SCRAMBLE_K = 0x5B;

// Scramble before writing / unscramble after reading, in place; each undoes the other.
void scramble_score_bytes(uint8_t* bytes, size_t count);
void unscramble_score_bytes(uint8_t* bytes, size_t count);

void set_default_settings();         // desktop size (1024 x 768 without a display), full screen
void set_default_score_table();
void derive_levels_unlocked();       // from score_table: 65533 opens 60 levels, 65534/65535 80
