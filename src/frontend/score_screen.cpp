// SPDX-License-Identifier: GPL-3.0-or-later
// src/frontend/score_screen.cpp: the score-table screen: the table with the last result shown
// in its place, name entry, storing the entry, and the piece rain behind it.
#include "frontend/score_screen.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/backgrounds.h"
#include "frontend/frontend_local.h"
#include "frontend/menu.h"
#include "frontend/score_rain.h"
#include "base/replay_store.h"
#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/picture_layers.h"
#include "gfx/text.h"
#include "gfx/textures.h"
#include "base/key_repeat.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace {

constexpr unsigned char KEY_ENTER = 13;
constexpr unsigned char KEY_BACKSPACE = 8;
constexpr unsigned char KEY_DELETE = 127;

void leave_to_menu() {
    play_interface_sound(SAMPLE_GLTCH02);
    change_screen(SCREEN_MENU);
}

void delete_last_character() {
    play_interface_sound(SAMPLE_GLTCH02);
    if (name_cursor > 0) {
        --name_cursor;
        entry_name[name_cursor] = ' ';
    }
}

// Shifts the entries below the result's place down by one (the tenth drops out), writes the
// result there and saves the file; score 0 ends name entry.
void store_entry() {
    play_interface_sound(SAMPLE_GLTCH01);
    const int32_t place = insertion_place();
    if (place != NO_PLACE) {
        for (int32_t i = SCORE_TABLE_SIZE - 1; i > place; --i) score_table[i] = score_table[i - 1];
        score_table[place].score = score;
        score_table[place].level = static_cast<int32_t>(level);
        std::memcpy(score_table[place].name, entry_name, 3);
        score_table[place].padding = 0;
        save_score_table();
        keep_replay_for_entry(place);   // the entry's game goes with it, the others move down
    }
    score = 0;
}

// The row's colour shimmers with the clock, each row a little out of step.
void set_row_colour(int32_t row, bool pending, float t) {
    const float r = static_cast<float>(row);
    if (pending) {
        set_diffuse_colour(0.9f + 0.1f * std::sin(0.001f * t + r), 0.9f + 0.1f * std::sin(0.0013f * t + r),
                     0.9f + 0.1f * std::sin(0.0009f * t + r), 1.0f);
    } else {
        set_diffuse_colour(0.4f + 0.2f * std::sin(0.001f * t + r), 0.4f + 0.2f * std::sin(0.0013f * t + r),
                     0.6f + 0.3f * std::sin(0.0009f * t + r), 1.0f);
    }
}

}  // namespace

bool name_entry_active() { return score > score_table[SCORE_TABLE_SIZE - 1].score; }

int32_t insertion_place() {
    for (int32_t i = 0; i < SCORE_TABLE_SIZE; ++i)
        if (score > score_table[i].score) return i;
    return NO_PLACE;
}

void score_row_text(int32_t row, uint32_t time, char out[19]) {
    const int32_t place = insertion_place();
    const bool pending = row == place;
    uint32_t shown_score;
    uint32_t shown_level;
    const char* name;
    if (place == NO_PLACE || row < place) {
        shown_score = score_table[row].score;
        shown_level = static_cast<uint32_t>(score_table[row].level);
        name = score_table[row].name;
    } else if (pending) {
        shown_score = score;
        shown_level = level;
        name = entry_name;
    } else {
        shown_score = score_table[row - 1].score;
        shown_level = static_cast<uint32_t>(score_table[row - 1].level);
        name = score_table[row - 1].name;
    }
    std::snprintf(out, 11, "%010u", shown_score);
    switch (shown_level & 0xFFFFu) {
    case 65535: std::memcpy(out + 10, "-80-", 4); break;
    case 65534: std::memcpy(out + 10, "-60-", 4); break;
    case 65533: std::memcpy(out + 10, "-40-", 4); break;
    default: {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02u", shown_level > 99 ? 99u : shown_level);
        out[10] = ' ';
        out[11] = digits[0];
        out[12] = digits[1];
        out[13] = ' ';
        break;
    }
    }
    // Bytes as stored; a zero byte would end the text early, so it shows as the gap it is.
    for (int i = 0; i < 3; ++i) out[14 + i] = name[i] != '\0' ? name[i] : ' ';
    out[17] = '\0';
    out[18] = '\0';
    if (pending && time % 1000u > 500u) {
        if (name_cursor < 3) out[14 + name_cursor] = '.';
        else out[17] = '*';
    }
}

// A held key neither stores the name nor leaves the finished table again and again: those act on
// a fresh press. Typing and deleting repeat as a held key does anywhere.
bool (*watch_replay_hook)(int32_t slot) = nullptr;

// The slot a key watches on the finished table: 1..9 and 0 the places, R the last game.
static bool replay_key_slot(unsigned char key, int32_t* slot) {
    if (key >= '1' && key <= '9') *slot = key - '1';
    else if (key == '0') *slot = 9;
    else if (key == 'r' || key == 'R') *slot = -1;
    else return false;
    return true;
}

void scores_keyboard(unsigned char key, int, int) {
    if (key_is_repeat(key) && (!name_entry_active() || key == KEY_ENTER)) return;
    int32_t slot = 0;
    if (!name_entry_active() && watch_replay_hook && replay_key_slot(key, &slot)) {
        if (!watch_replay_hook(slot)) play_interface_sound(SAMPLE_GLTCH02);   // no replay kept there
        return;
    }
    if (!name_entry_active()) {
        leave_to_menu();
        return;
    }
    if (key == KEY_ENTER) {
        store_entry();
    } else if (key == KEY_BACKSPACE || key == KEY_DELETE) {
        delete_last_character();
    } else if (name_cursor < 3) {
        // Nothing is filtered: whatever the keyboard delivers is the name.
        play_interface_sound(SAMPLE_GLTCH05);
        entry_name[name_cursor] = static_cast<char>(key);
        ++name_cursor;
    }
}

void scores_special(int key, int, int) {
    if (!name_entry_active()) {
        if (special_is_repeat(key)) return;
        leave_to_menu();
        return;
    }
    if (key == GLUT_KEY_LEFT) delete_last_character();
}

void scores_joystick(unsigned int buttons, int x, int, int) {
    if (!name_entry_active() && buttons == 0 && watch_replay_hook) {
        // Pushed right (the table uses no direction): the last game, once per push.
        static bool pushed = false;
        if (x > 500 && !pushed && !watch_replay_hook(-1)) play_interface_sound(SAMPLE_GLTCH02);
        pushed = x > 500;
    }
    if (name_entry_active() || buttons == 0) return;   // the joystick cannot type
    if (++joy_hold[HOLD_BUTTONS] > 3) {
        joy_hold[HOLD_BUTTONS] = 0;
        leave_to_menu();
    }
}

// The headings and the rows.
static void draw_score_texts() {
    // The headings and rows in one draw: only the material changes between them. Their faces read
    // the nearer mipmap level alone: at this size the second level adds nothing a player sees.
    begin_cube_batch(DETAIL_NEARER_LEVEL);
    const float t = screen_time_f;
    set_diffuse_colour(0.9f + 0.1f * std::sin(0.001f * t - 1.0f), 0.9f + 0.1f * std::sin(0.0013f * t - 1.0f),
                 0.9f + 0.1f * std::sin(0.0009f * t - 1.0f), 1.0f);
    draw_text("TOP PLAYERS", false, false, 0.125f, 0.9f, 0.01f, 0.01f);
    draw_text("score", false, false, 0.245f, 0.775f, 0.005f, 0.005f);
    draw_text("level name", false, false, 0.565f, 0.775f, 0.005f, 0.005f);
    const int32_t place = insertion_place();
    for (int32_t row = 0; row < SCORE_TABLE_SIZE; ++row) {
        char text[19];
        score_row_text(row, screen_time, text);
        const bool pending = row == place;
        set_row_colour(row, pending, t);
        draw_text(text, pending, false, 0.09f, 0.7f - 0.07f * static_cast<float>(row), 0.007f, 0.007f);
    }
    end_cube_batch();
}

void draw_scores_screen() {
    draw_scores_background();
    glBindTexture(GL_TEXTURE_2D, procedural_textures[0]);
    if (layer_drawn(LAYER_TEXTS)) draw_score_texts();
    draw_scores_tint();
}

void scores_display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    update_screen_clock();
    keep_intro_music(true);
    if (!run_screen_milliseconds(SCREEN_SCORES, advance_piece_rain)) return;
    draw_scores_screen();
    glutSwapBuffers();
    stream_picture_done();
}
