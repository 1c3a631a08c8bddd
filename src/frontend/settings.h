// src/frontend/settings.h: the settings record and the score table, and their two files.
// Loaded once at start-up; settings written at exit, the score table after each name entry.
#pragma once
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
