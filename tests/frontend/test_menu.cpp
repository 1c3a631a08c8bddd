// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_menu.cpp: the menu's logic: moving between items and pages, the locked
// game lengths, option values and their texts, resolution browsing, the joystick repeat,
// starting a game and quitting.
#include "frontend_fixture.h"

#include <algorithm>

#include "frontend/score_screen.h"

namespace {

using fetest::FrontendTest;
using fetest::fake_now;
using fetest::sounds;
using MenuLogic = FrontendTest;
constexpr NamedSample NONE = NAMED_SAMPLE_COUNT;

TEST_F(MenuLogic, UpAndDownStopAtPageEdges) {
    struct Case { int32_t item; int key; int32_t expect; NamedSample sound; };
    const Case cases[] = {
        {0, GLUT_KEY_UP, 0, NONE},           {0, GLUT_KEY_DOWN, 1, SAMPLE_GLTCH04},
        {3, GLUT_KEY_DOWN, 3, NONE},         {3, GLUT_KEY_UP, 2, SAMPLE_GLTCH04},
        {4, GLUT_KEY_UP, MENU_REDUCED_FLASH, SAMPLE_GLTCH04},   // the row above "  Res."
        {MENU_REDUCED_FLASH, GLUT_KEY_UP, MENU_REDUCED_FLASH, NONE},
        {MENU_REDUCED_FLASH, GLUT_KEY_DOWN, 4, SAMPLE_GLTCH04},
        {9, GLUT_KEY_DOWN, 9, NONE},
        {10, GLUT_KEY_UP, 10, NONE},         {16, GLUT_KEY_DOWN, 16, NONE},
        {15, GLUT_KEY_DOWN, 16, SAMPLE_GLTCH04},
        {17, GLUT_KEY_UP, 17, NONE},         {20, GLUT_KEY_DOWN, 20, NONE},
        {21, GLUT_KEY_UP, 21, NONE},         {24, GLUT_KEY_DOWN, 24, NONE},
        {22, GLUT_KEY_UP, 21, SAMPLE_GLTCH04},
        {1, GLUT_KEY_PAGE_UP, 1, NONE},      {1, GLUT_KEY_LEFT, 1, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " key " << c.key);
        menu_item = c.item;
        menu_special(c.key, 0, 0);
        EXPECT_EQ(menu_item, c.expect);
        EXPECT_EQ(only_sound(), c.sound);
    }
}

TEST_F(MenuLogic, SpaceAndEnterFollowTheItemTable) {
    struct Case { int32_t item; unsigned char key; int32_t expect; NamedSample sound; };
    const Case cases[] = {
        {0, ' ', 17, SAMPLE_GLTCH01},  {1, '\r', 4, SAMPLE_GLTCH01},  {8, ' ', 10, SAMPLE_GLTCH01},
        {9, ' ', 0, SAMPLE_GLTCH02},   {16, '\r', 4, SAMPLE_GLTCH02}, {17, ' ', 21, SAMPLE_GLTCH01},
        {20, ' ', 0, SAMPLE_GLTCH02},  {24, ' ', 17, SAMPLE_GLTCH02},
        {5, ' ', 5, NONE},             {6, '\r', 6, NONE},            {7, ' ', 7, NONE},
        {0, 'x', 0, NONE},             {9, 27, 9, NONE},              {0, '\n', 0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " key " << int(c.key));
        menu_item = c.item;
        menu_keyboard(c.key, 0, 0);
        EXPECT_EQ(menu_item, c.expect);
        EXPECT_EQ(only_sound(), c.sound);
    }
    menu_item = 2;
    menu_keyboard(' ', 0, 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    EXPECT_EQ(menu_item, 2);   // kept for the way back
}

TEST_F(MenuLogic, LockedLengthsRefuse) {
    struct Case { uint32_t unlocked; int32_t item; bool accepted; uint32_t length; };
    const Case cases[] = {
        {40, 17, true, 40},  {40, 18, false, 0}, {40, 19, false, 0},
        {60, 18, true, 60},  {60, 19, false, 0}, {80, 19, true, 80}, {80, 18, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unlocked << " item " << c.item);
        levels_unlocked = c.unlocked;
        level_count = 1234;
        menu_item = c.item;
        menu_keyboard(' ', 0, 0);
        EXPECT_EQ(only_sound(), c.accepted ? SAMPLE_GLTCH01 : SAMPLE_GLTCH02);
        EXPECT_EQ(menu_item, c.accepted ? MENU_MUSIC : c.item);
        EXPECT_EQ(level_count, c.accepted ? c.length : 1234u);
    }
}

TEST_F(MenuLogic, OptionValueTexts) {
    struct Res { uint32_t w, h; const char* text; };
    const Res res[] = {
        {1024, 768, "       1024*768"},
        {1280, 1024, "      1280*1024"},
        {800, 600, "        800*600"},
    };
    char text[32];
    for (const Res& r : res) {
        resolution_value_text(r.w, r.h, text, sizeof text);
        EXPECT_STREQ(text, r.text);
        EXPECT_EQ(std::strlen(text), 15u);   // the last digit in column 14
    }
    struct Vol { uint32_t volume; const char* text; };
    const Vol vols[] = {{192, "            075"}, {0, "            000"}, {255, "            100"},
                        {3, "            001"},   {26, "            010"}};
    for (const Vol& v : vols) {
        volume_value_text(v.volume, text, sizeof text);
        EXPECT_STREQ(text, v.text);
    }
    // Label and value overlap into "Y/N", only the current letter drawn by the value.
    for (bool on : {true, false}) {
        std::string label = fullscreen_label_text(on), value = fullscreen_value_text(on);
        std::string merged = label;
        merged.resize(std::max(label.size(), value.size()), ' ');
        for (size_t i = 0; i < value.size(); ++i)
            if (value[i] != ' ') merged[i] = value[i];
        EXPECT_EQ(merged.substr(0, 17).find("Fullscreen Y/N"), 2u) << merged;
        EXPECT_EQ(value.find_first_not_of(' '), on ? 13u : 15u);
    }
}

TEST_F(MenuLogic, VolumesMoveOneStepWithinRange) {
    struct Case { int32_t item; uint32_t start; int key; uint32_t expect; };
    const Case cases[] = {
        {6, 192, GLUT_KEY_LEFT, 191}, {6, 0, GLUT_KEY_LEFT, 0},    {6, 255, GLUT_KEY_RIGHT, 255},
        {6, 254, GLUT_KEY_RIGHT, 255}, {7, 0, GLUT_KEY_LEFT, 0},   {7, 255, GLUT_KEY_RIGHT, 255},
        {7, 10, GLUT_KEY_RIGHT, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " from " << c.start);
        menu_item = c.item;
        uint32_t& volume = c.item == 6 ? settings.music_volume : settings.sfx_volume;
        volume = c.start;
        menu_special(c.key, 0, 0);
        EXPECT_EQ(volume, c.expect);
        // The total volume plays its test sound (no sound device here: never still playing).
        EXPECT_EQ(only_sound(), c.item == 7 ? SAMPLE_GLTCH05 : NONE);
    }
    settings.music_volume = 192;
    char text[32];
    menu_item_text(MENU_MUSIC_VOLUME, text, sizeof text);
    EXPECT_STREQ(text, "            075");
}

// Browsing is only shown; leaving the item forgets it and the window's size is shown again.
TEST_F(MenuLogic, ResolutionBrowsingStaysInTheListAndIsForgotten) {
    menu_item = 3;
    menu_special(GLUT_KEY_UP, 0, 0);            // any key away from the item syncs
    EXPECT_EQ(res_choice, 1u);                 // 1024 x 768
    menu_item = MENU_RESOLUTION;
    sounds().clear();
    menu_special(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(res_choice, 2u);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH05);
    menu_special(GLUT_KEY_RIGHT, 0, 0);        // at the end: nothing
    EXPECT_EQ(res_choice, 2u);
    EXPECT_EQ(only_sound(), NONE);
    char text[32];
    menu_item_text(MENU_RESOLUTION, text, sizeof text);
    EXPECT_STREQ(text, "      1280*1024");
    menu_special(GLUT_KEY_HOME, 0, 0);         // a key that moves nothing: stays, and keeps the browse
    EXPECT_EQ(res_choice, 2u);
    menu_special(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(menu_item, MENU_FULLSCREEN);
    EXPECT_EQ(res_choice, 1u);
    for (int i = 0; i < 3; ++i) {
        res_choice = 1;
        menu_item = MENU_RESOLUTION;
        menu_special(GLUT_KEY_LEFT, 0, 0);
        menu_special(GLUT_KEY_LEFT, 0, 0);
    }
    EXPECT_EQ(res_choice, 0u);
    // A window size the list lacks leaves the index alone.
    settings.window_width = 640;
    menu_item = 9;
    res_choice = 2;
    menu_special(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(res_choice, 2u);
}

TEST_F(MenuLogic, NoListedModesShowTheWindowAndRefuse) {
    display_mode_count = 0;
    menu_item = MENU_RESOLUTION;
    menu_special(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(res_choice, 0u);
    char text[32];
    menu_item_text(MENU_RESOLUTION, text, sizeof text);
    EXPECT_STREQ(text, "       1024*768");
    sounds().clear();
    menu_keyboard('\r', 0, 0);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH02);
}

// A held stick fires on every fourth counted poll; counters clear only when they fire.
TEST_F(MenuLogic, JoystickRepeatsEveryFourthPoll) {
    menu_item = MENU_MUSIC_VOLUME;
    settings.music_volume = 100;
    std::vector<uint32_t> seen;
    for (int poll = 0; poll < 12; ++poll) {
        menu_joystick(0, 1000, 0, 0);
        seen.push_back(settings.music_volume);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{100, 100, 100, 101, 101, 101, 101, 102, 102, 102, 102, 103}));
    // Short pushes add up: two polls, release, two more.
    menu_joystick(0, 1000, 0, 0);
    menu_joystick(0, 1000, 0, 0);
    menu_joystick(0, 0, 0, 0);
    menu_joystick(0, 0, 0, 0);
    EXPECT_EQ(settings.music_volume, 103u);
    menu_joystick(0, 1000, 0, 0);
    menu_joystick(0, 1000, 0, 0);
    EXPECT_EQ(settings.music_volume, 104u);

    menu_item = 0;
    for (int poll = 0; poll < 4; ++poll) menu_joystick(0, 0, 1000, 0);   // stick down
    EXPECT_EQ(menu_item, 1);
    for (int poll = 0; poll < 4; ++poll) menu_joystick(0, 0, -1000, 0);  // stick up
    EXPECT_EQ(menu_item, 0);
    for (int poll = 0; poll < 4; ++poll) menu_joystick(8, 0, 0, 0);      // a button: Enter
    EXPECT_EQ(menu_item, MENU_LEVELS);
}

TEST_F(MenuLogic, MusicItemsStartTheGame) {
    struct Case { int32_t item; int32_t choice; };
    const Case cases[] = {{21, MUSIC_ALL}, {22, MUSIC_AMBIENT}, {23, MUSIC_RYTHMIC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        screen_state = SCREEN_MENU;
        set_clock(5000);
        menu_item = c.item;
        score = 77;
        music_choice = -1;
        std::memcpy(entry_name, "ABC", 4);
        menu_keyboard(' ', 0, 0);
        EXPECT_EQ(only_sound(), SAMPLE_GLTCH01);
        EXPECT_EQ(music_choice, c.choice);
        EXPECT_EQ(screen_state, SCREEN_PLAYING);
        EXPECT_EQ(menu_item, 0);
        EXPECT_EQ(score, 0u);                   // the new game ran
        EXPECT_STREQ(entry_name, "   ");
        EXPECT_EQ(screen_time_base, 5000u - 1u);   // the clock restarted
    }
}

// Death tests re-run the program for the one test, so the child owns its own window and
// X connection when its exit handlers run.
TEST_F(MenuLogic, QuitExitsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    menu_item = 3;
    EXPECT_EXIT(menu_keyboard(' ', 0, 0), testing::ExitedWithCode(0), "");
}

TEST_F(MenuLogic, PhaseTicksAt8192And15000) {
    struct Case { uint32_t t; int32_t phase; };
    const Case cases[] = {{0, 0}, {8191, 0}, {8192, 1}, {14999, 1}, {15000, 0}, {23192, 1}};
    for (const Case& c : cases) EXPECT_EQ(menu_phase(c.t), c.phase) << c.t;
    // The display plays the tick when the phase changes between two frames.
    set_clock(8190);
    fake_now() = 8195;
    sounds().clear();
    menu_display();
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), SAMPLE_GLTCH03), 1);
    sounds().clear();
    fake_now() = 8300;
    menu_display();
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), SAMPLE_GLTCH03), 0);
}

TEST_F(MenuLogic, FullScreenSwitchesOnlyTowardsTheOtherState) {
    build_display_modes();   // the test display's own modes
    ASSERT_GT(display_mode_count, 0);
    settings.window_width = static_cast<int32_t>(display_modes[0].width);
    settings.window_height = static_cast<int32_t>(display_modes[0].height);
    res_choice = 0;
    menu_item = MENU_FULLSCREEN;
    settings.fullscreen = 0;
    menu_special(GLUT_KEY_RIGHT, 0, 0);        // already windowed
    EXPECT_EQ(only_sound(), NONE);
    settings.window_width = 640;               // a window of another size than the mode
    settings.window_height = 480;
    menu_special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH05);
    EXPECT_NE(screen_copy_texture, 0u);
    // The copy texture is made for the mode switched to, not the old window.
    EXPECT_EQ(settings.window_width, static_cast<int32_t>(display_modes[0].width));
    EXPECT_GE(screen_copy_width, display_modes[0].width);
    EXPECT_GE(screen_copy_height, display_modes[0].height);
    menu_special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(only_sound(), NONE);
    char text[32];
    menu_item_text(MENU_FULLSCREEN, text, sizeof text);
    EXPECT_STREQ(text, "             Y");
    menu_special(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(settings.fullscreen, 0);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH05);
    for (int i = 0; i < 5; ++i) glutMainLoopEvent();
}

// A mode the display does not offer ends the program like the start-up search: the message,
// full screen cleared for the saved settings, exit status 0.
TEST_F(MenuLogic, ApplyingAMissingModeExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    display_mode_count = 1;
    display_modes[0] = ModeSize{123, 45};
    settings.fullscreen = 1;
    menu_item = MENU_RESOLUTION;
    EXPECT_EXIT(menu_keyboard('\r', 0, 0), testing::ExitedWithCode(0), "Could not find Fullscreen Mode");
}

}  // namespace
