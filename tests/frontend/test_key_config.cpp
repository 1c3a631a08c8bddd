// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_key_config.cpp: binding names, the rows of the key page and the capture
// by key, special key and joystick.
#include "frontend_fixture.h"

namespace {

using fetest::FrontendTest;
using fetest::sounds;
using KeyConfig = FrontendTest;
constexpr NamedSample NONE = NAMED_SAMPLE_COUNT;

std::string key_name(uint32_t binding) {
    char out[4];
    key_binding_name(binding, out);
    return out;
}
std::string joy_name(uint32_t binding) {
    char out[4];
    joy_binding_name(binding, out);
    return out;
}

TEST(BindingNames, Keyboard) {
    struct Case { uint32_t binding; const char* name; };
    const Case cases[] = {
        {1, " F1"},   {9, " F9"},   {10, "F10"},  {12, "F12"},  {100, "LFT"}, {101, " UP"},
        {102, "RGT"}, {103, "DWN"}, {104, "PGU"}, {105, "PGD"}, {106, "HOM"}, {107, "END"},
        {108, "INS"}, {0, "***"},   {13, "***"},  {99, "***"},  {109, "***"},
        {0x80000061u, "  a"}, {0x8000003Bu, "  ;"}, {0x80000020u, "   "},
        {0x80000000u, "   "},   // a zero character must not end the row early
    };
    for (const Case& c : cases) EXPECT_EQ(key_name(c.binding), c.name) << c.binding;
}

TEST(BindingNames, Joystick) {
    struct Case { uint32_t binding; const char* name; };
    const Case cases[] = {
        {0x80000000u, "LFT"}, {0x80000001u, "RGT"}, {0x80000002u, " UP"}, {0x80000003u, "DWN"},
        {0x80000004u, "ZUP"}, {0x80000005u, "ZDN"}, {0x80000006u, "***"}, {0xFFFFFFFFu, "***"},
        {1, "B00"}, {2, "B01"}, {4, "B02"}, {1u << 30, "B30"}, {0, "B**"}, {6, "B**"}, {3, "B**"},
    };
    for (const Case& c : cases) EXPECT_EQ(joy_name(c.binding), c.name) << c.binding;
}

TEST_F(KeyConfig, DefaultRows) {
    const char* rows[6] = {"          LFT LFT", "          RGT RGT", "          DWN DWN",
                           "           UP B00", "            a B01", "            s B02"};
    for (int a = 0; a < 6; ++a) {
        char row[18];
        binding_row_text(a, row);
        EXPECT_STREQ(row, rows[a]) << a;
    }
}

TEST_F(KeyConfig, LabelsAlternateOneSecondApart) {
    struct Case { uint32_t t; const char* rotate_l; const char* rotate_r; };
    const Case cases[] = {
        {0, "Rotate L", "Drill"},    {999, "Rotate L", "Drill"},  {1000, "Rotate L", "Rotate R"},
        {2000, "Jump", "Rotate R"},  {3000, "Jump", "Drill"},     {4000, "Rotate L", "Drill"},
        {5500, "Rotate L", "Rotate R"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(action_label(3, c.t), c.rotate_l) << c.t;
        EXPECT_STREQ(action_label(4, c.t), c.rotate_r) << c.t;
    }
    EXPECT_STREQ(action_label(0, 0), "Left");
    EXPECT_STREQ(action_label(5, 0), "Special");
}

TEST_F(KeyConfig, CaptureByKeyAndSpecialKey) {
    struct Case { int32_t item; bool special; int key; uint32_t expect; NamedSample sound; };
    const Case cases[] = {
        {10, false, 'a', 0x80000061u, SAMPLE_GLTCH01},
        {11, false, ' ', 0x80000020u, SAMPLE_GLTCH01},   // Space and Enter are keys like any
        {12, false, '\r', 0x8000000Du, SAMPLE_GLTCH01},
        {13, false, 27, 101u, SAMPLE_GLTCH02},           // Escape cancels: the old binding stays
        {14, true, GLUT_KEY_F10, 10u, SAMPLE_GLTCH01},
        {15, true, GLUT_KEY_UP, 101u, SAMPLE_GLTCH01},   // arrows are taken, not moves
        {10, true, GLUT_KEY_PAGE_DOWN, 105u, SAMPLE_GLTCH01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.key);
        menu_item = c.item;
        menu_keyboard(' ', 0, 0);                 // starts the capture
        EXPECT_EQ(only_sound(), SAMPLE_GLTCH01);
        ASSERT_TRUE(capturing_binding);
        if (c.special) menu_special(c.key, 0, 0);
        else menu_keyboard(static_cast<unsigned char>(c.key), 0, 0);
        EXPECT_FALSE(capturing_binding);
        EXPECT_EQ(settings.key_binding[c.item - 10], c.expect);
        EXPECT_EQ(menu_item, c.item);
        EXPECT_EQ(only_sound(), c.sound);
    }
    char row[18];
    binding_row_text(4, row);
    EXPECT_STREQ(row, "          F10 B01");
    binding_row_text(0, row);
    EXPECT_STREQ(row, "          PGD LFT");
}

// The joystick is read every fourth poll while a row waits; first match wins, no sound.
TEST_F(KeyConfig, CaptureByJoystick) {
    struct Poll { unsigned buttons; int x, y, z; };
    struct Case { Poll poll; uint32_t expect; const char* name; };
    const Case cases[] = {
        {{6, 0, 0, 0}, 6u, "B**"},
        {{2, -900, 0, 0}, 2u, "B01"},                       // a button beats the stick
        {{0, -900, 900, 0}, 0x80000000u, "LFT"},
        {{0, 900, 0, 0}, 0x80000001u, "RGT"},
        {{0, 0, -900, 0}, 0x80000002u, " UP"},
        {{0, 0, 900, 0}, 0x80000003u, "DWN"},
        {{0, 0, 0, -900}, 0x80000004u, "ZUP"},
        {{0, 400, 0, 900}, 0x80000005u, "ZDN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_item = 12;
        capturing_binding = 1;
        capture_poll_count = 0;
        std::memset(joy_hold, 0, sizeof joy_hold);
        settings.joy_binding[2] = 0x12345u;
        for (int poll = 0; poll < 3; ++poll) {
            menu_joystick(0, 0, 0, 0);
            EXPECT_TRUE(capturing_binding);
        }
        menu_joystick(c.poll.buttons, c.poll.x, c.poll.y, c.poll.z);
        EXPECT_FALSE(capturing_binding);
        EXPECT_EQ(settings.joy_binding[2], c.expect);
        EXPECT_EQ(joy_name(settings.joy_binding[2]), c.name);
        EXPECT_EQ(capture_poll_count, 0);
        EXPECT_EQ(only_sound(), NONE);
        EXPECT_EQ(menu_item, 12);
    }
}

// Held at a poll that is not read, an input is lost to the capture and counts for the menu's
// own repeat instead, whose Enter or arrow then becomes the keyboard binding.
TEST_F(KeyConfig, MenuRepeatDuringCaptureBindsItsKey) {
    menu_item = 11;
    capturing_binding = 1;
    capture_poll_count = 1;                      // carried over from an earlier capture
    for (int poll = 0; poll < 2; ++poll) menu_joystick(0, 0, 900, 0);   // counted, not read
    EXPECT_TRUE(capturing_binding);
    menu_joystick(0, 0, 0, 0);                   // the reading poll: nothing held
    EXPECT_TRUE(capturing_binding);
    EXPECT_EQ(capture_poll_count, 0);
    menu_joystick(0, 0, 900, 0);
    menu_joystick(0, 0, 900, 0);                 // the menu's down counter reaches 4 and fires
    EXPECT_FALSE(capturing_binding);
    EXPECT_EQ(settings.key_binding[1], 103u);    // "DWN" as a keyboard binding
    EXPECT_EQ(settings.joy_binding[1], 0x80000001u);
    EXPECT_EQ(menu_item, 11);
}

TEST_F(KeyConfig, SelectionCannotMoveWhileWaiting) {
    menu_item = 13;
    capturing_binding = 1;
    menu_special(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(menu_item, 13);
    EXPECT_EQ(settings.key_binding[3], 103u);
    EXPECT_FALSE(capturing_binding);
    menu_keyboard('\r', 0, 0);                   // starts the capture again, no move
    EXPECT_TRUE(capturing_binding);
    menu_keyboard(27, 0, 0);
    EXPECT_EQ(settings.key_binding[3], 103u);
}

}  // namespace
