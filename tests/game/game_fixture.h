// SPDX-License-Identifier: GPL-3.0-or-later
// tests/game/game_fixture.h: a fresh game for every test, the frame driver's habit of clearing
// the action flags after each step, and an ear on the sound requests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"

struct HeardCue {
    GameSoundKind kind;
    int32_t value;
};

inline std::vector<HeardCue> heard;
inline std::vector<int32_t> level_images_asked;

inline void hear(GameSoundKind kind, int32_t value) { heard.push_back({kind, value}); }
inline void note_level_image(int32_t level) { level_images_asked.push_back(level); }

// The same generator as the game's, kept here so tests can foresee the draws.
inline int32_t foresee_random(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fff);
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        message_boxes_enabled = false;
        const uint32_t keys[ACTION_COUNT] = {100, 102, 103, 101, 0x80000061u, 0x80000073u};
        const uint32_t joys[ACTION_COUNT] = {0x80000000u, 0x80000001u, 0x80000003u, 1, 2, 4};
        std::memcpy(settings.key_binding, keys, sizeof keys);
        std::memcpy(settings.joy_binding, joys, sizeof joys);
        settings.music_volume = 200;
        level_count = 40;
        levels_unlocked = 40;
        screen_state = SCREEN_PLAYING;
        screen_time = 100000;
        screen_time_f = 0.0f;   // the scan line stands below the board at 0 ms
        std::memset(joy_hold, 0, sizeof joy_hold);
        load_level_image_hook = note_level_image;
        random_state = 1;
        new_game();
        heard.clear();
        level_images_asked.clear();
        game_sound_observer = hear;
    }

    void TearDown() override {
        game_sound_observer = nullptr;
        load_level_image_hook = nullptr;
    }

    // Runs n game steps the way the frame driver does: step, then clear the flags.
    static void step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            game_tick();
            std::memset(action_flags, 0, sizeof action_flags);
        }
    }

    static void press(int32_t action) {
        action_flags[action] = 1;
        step();
    }

    static void place_piece(int32_t shape, int32_t row, int32_t column) {
        piece_type = shape;
        std::memcpy(piece_grid, PIECE_SHAPES[shape], sizeof piece_grid);
        piece_row = row;
        piece_column = column;
        rotation_state = 0;
        fall_delay = 0;
        lock_counter = 0;
        slide_offset = 0;
        turn_offset = 0;
    }

    static void fill_row(int32_t row, int32_t value = 1, int32_t gap = -1) {
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) board[row][c] = c == gap ? 0 : value;
    }

    static std::vector<int32_t> heard_values(GameSoundKind kind) {
        std::vector<int32_t> out;
        for (const HeardCue& h : heard) {
            if (h.kind == kind) out.push_back(h.value);
        }
        return out;
    }

    static bool heard_cue(GameSoundKind kind, int32_t value) {
        for (const HeardCue& h : heard) {
            if (h.kind == kind && h.value == value) return true;
        }
        return false;
    }

    // The points waiting in the pop-up slot before the current one (the latest big pop-up).
    static uint32_t latest_popup() { return popup_value[(popup_index + POPUP_SLOTS - 1) % POPUP_SLOTS]; }

    // Every point booked or still waiting.
    static uint64_t all_points() {
        uint64_t sum = score;
        for (uint32_t v : popup_value) sum += v;
        return sum;
    }
};
