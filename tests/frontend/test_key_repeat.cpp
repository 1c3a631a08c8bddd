// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_key_repeat.cpp: a held key on the screens that choose and advance. The
// system repeats a held key as a release and a press in the same moment; such repeats must not
// choose, advance or leave a screen, while held arrows go on moving and changing volumes.
#include "frontend_fixture.h"

#include "base/key_repeat.h"
#include "frontend/score_screen.h"
#include "game/game.h"
#include "gfx/intro.h"

namespace {

using fetest::FrontendTest;
using fetest::fake_now;
using fetest::sounds;
using KeyRepeat = FrontendTest;

constexpr uint32_t REPEAT_MS = 33;   // a usual key repeat rate

// The keyboard callbacks of the current screen, as the shell installs them.
void key_down(unsigned char key) {
    switch (screen_state) {
    case SCREEN_PLAYING:
    case SCREEN_PAUSED: game_keyboard(key, 0, 0); break;
    case SCREEN_SCORES: scores_keyboard(key, 0, 0); break;
    case SCREEN_MENU: menu_keyboard(key, 0, 0); break;
    default: intro_keys(key, 0, 0); break;
    }
}
void key_up(unsigned char key) {
    if (screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED) game_keyboard_up(key, 0, 0);
    else note_key_release(key, 0, 0);
}
void special_down(int key) {
    switch (screen_state) {
    case SCREEN_PLAYING:
    case SCREEN_PAUSED: game_special(key, 0, 0); break;
    case SCREEN_SCORES: scores_special(key, 0, 0); break;
    case SCREEN_MENU: menu_special(key, 0, 0); break;
    default: intro_special(key, 0, 0); break;
    }
}
void special_up(int key) {
    if (screen_state != SCREEN_PLAYING && screen_state != SCREEN_PAUSED) note_special_release(key, 0, 0);
}

// A key pressed and held through `repeats` repeats, then let go.
void hold_key(unsigned char key, int repeats) {
    key_down(key);
    for (int i = 0; i < repeats; ++i) {
        fake_now() += REPEAT_MS;
        key_up(key);
        key_down(key);
    }
    fake_now() += REPEAT_MS;
    key_up(key);
}
void hold_special(int key, int repeats) {
    special_down(key);
    for (int i = 0; i < repeats; ++i) {
        fake_now() += REPEAT_MS;
        special_up(key);
        special_down(key);
    }
    fake_now() += REPEAT_MS;
    special_up(key);
}

// Enter held for 1.5 s on the pause menu's " Quit": the table stays up, nothing is chosen after.
TEST_F(KeyRepeat, EnterHeldOnQuitStopsAtTheScoreTable) {
    screen_state = SCREEN_PAUSED;
    pause_selection = 1;
    score = 0;   // too little for the table: no name to type
    menu_item = 0;
    hold_key('\r', 45);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    EXPECT_EQ(menu_item, 0);
    fake_now() += 500;
    hold_key('\r', 0);   // a fresh press leaves the finished table
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(menu_item, 0);
}

TEST_F(KeyRepeat, HeldKeysChooseOnceOnTheMenu) {
    struct Case { const char* name; int32_t item; unsigned char key; int32_t expect_item; uint8_t expect_capturing; };
    const Case cases[] = {
        {"Start Game", 0, '\r', MENU_LEVELS, 0},
        {"Options", 1, ' ', MENU_OPTIONS, 0},
        {"a length", MENU_LEVELS, ' ', MENU_MUSIC, 0},
        {"Joypad/Key Config", MENU_KEY_CONFIG, '\r', MENU_KEYS, 0},
        {"a key row: the held Enter is not its new binding", MENU_KEYS + 1, '\r', MENU_KEYS + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_now() += 1000;
        screen_state = SCREEN_MENU;
        menu_item = c.item;
        capturing_binding = 0;
        set_default_settings();
        sounds().clear();
        hold_key(c.key, 45);
        EXPECT_EQ(screen_state, SCREEN_MENU);
        EXPECT_EQ(menu_item, c.expect_item);
        EXPECT_EQ(capturing_binding, c.expect_capturing);
        EXPECT_EQ(sounds(), std::vector<NamedSample>{SAMPLE_GLTCH01});
        EXPECT_EQ(settings.key_binding[1], 102u);
    }
}

TEST_F(KeyRepeat, HeldArrowsKeepMovingAndChangingVolumes) {
    menu_item = 4;
    hold_special(GLUT_KEY_DOWN, 3);
    EXPECT_EQ(menu_item, 8);
    menu_item = MENU_MUSIC_VOLUME;
    settings.music_volume = 100;
    hold_special(GLUT_KEY_RIGHT, 20);
    EXPECT_EQ(settings.music_volume, 121u);
    menu_item = MENU_TOTAL_VOLUME;
    settings.sfx_volume = 100;
    hold_special(GLUT_KEY_LEFT, 9);
    EXPECT_EQ(settings.sfx_volume, 90u);
}

TEST_F(KeyRepeat, AHeldArrowIsNotCapturedAgain) {
    menu_item = MENU_KEYS;
    capturing_binding = 1;
    hold_special(GLUT_KEY_DOWN, 10);   // the fresh press is the binding; its repeats are nothing
    EXPECT_EQ(settings.key_binding[0], 103u);
    EXPECT_EQ(capturing_binding, 0);
    EXPECT_EQ(menu_item, MENU_KEYS);
    fake_now() += 300;
    hold_special(GLUT_KEY_DOWN, 0);    // pressed again, it moves
    EXPECT_EQ(menu_item, MENU_KEYS + 1);
}

TEST_F(KeyRepeat, NameEntryTypesRepeatsButStoresOnce) {
    screen_state = SCREEN_SCORES;
    score = 50000000;
    hold_key('z', 5);                  // typing repeats as held keys do: the three places fill
    EXPECT_EQ(std::string(entry_name, 3), "zzz");
    hold_key('\r', 45);                // stores the name; the repeats do not leave the table
    EXPECT_FALSE(name_entry_active());
    EXPECT_EQ(std::string(score_table[4].name, 3), "zzz");
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    hold_special(GLUT_KEY_F2, 0);      // any fresh key leaves, a special key too
    EXPECT_EQ(screen_state, SCREEN_MENU);
}

TEST_F(KeyRepeat, HeldKeysSkipOneIntroPictureAtATime) {
    screen_state = SCREEN_INTRO;
    intro_phase = 0;
    intro_counter = 3000;
    hold_key(' ', 45);
    EXPECT_EQ(intro_phase, 1u);
    EXPECT_EQ(screen_state, SCREEN_INTRO);
    intro_counter = 3000;
    hold_special(GLUT_KEY_F1, 45);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    intro_phase = 0;
    intro_counter = 3000;
    screen_state = SCREEN_INTRO;
    hold_key(' ', 0);                  // a fresh press of the same key after a release skips
    fake_now() += 200;
    intro_counter = 3000;
    hold_key(' ', 0);
    EXPECT_EQ(screen_state, SCREEN_MENU);
}

}  // namespace
