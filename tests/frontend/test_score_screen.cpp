// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_score_screen.cpp: the insertion place, the row texts with their level
// markers and cursor, name entry, storing the entry in the file, leaving, and the piece rain.
#include "frontend_fixture.h"

#include "frontend/score_screen.h"

namespace {

using fetest::FrontendTest;
using fetest::fake_now;
using fetest::sounds;
using ScoreScreen = FrontendTest;
constexpr NamedSample NONE = NAMED_SAMPLE_COUNT;

std::string row_text(int32_t row, uint32_t time = 0) {
    char out[19];
    score_row_text(row, time, out);
    return out;
}

std::vector<uint8_t> file_bytes(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

TEST_F(ScoreScreen, InsertionPlace) {
    struct Case { uint32_t score; int32_t place; };
    const Case cases[] = {
        {0, NO_PLACE},           {1000000, NO_PLACE},     // equal to the last: not in the table
        {1000001, 9},            {50000000, 4},           // equal to entry 3: below it
        {50000001, 3},           {500000001, 0},          {4294967295u, 0},
    };
    for (const Case& c : cases) {
        score = c.score;
        EXPECT_EQ(insertion_place(), c.place) << c.score;
        EXPECT_EQ(name_entry_active(), c.place != NO_PLACE) << c.score;
    }
}

TEST_F(ScoreScreen, RowTextsOfThePlainTable) {
    EXPECT_EQ(row_text(0), "0500000000-80-N.A");
    EXPECT_EQ(row_text(1), "0100000000-60-N.A");
    EXPECT_EQ(row_text(2), "0075000000-40-N.A");
    EXPECT_EQ(row_text(3), "0050000000 35 N.A");
    EXPECT_EQ(row_text(9), "0001000000 05 N.A");
    struct Case { int32_t level; const char* text; };
    const Case cases[] = {
        {0, " 00 "},        {99, " 99 "},       {100, " 99 "},      {65533, "-40-"},
        {65534, "-60-"},    {65535, "-80-"},    {0x1FFFF, "-80-"},  // the low 16 bits decide
        {70000, " 99 "},    {-5, " 99 "},
    };
    for (const Case& c : cases) {
        score_table[5].level = c.level;
        EXPECT_EQ(row_text(5).substr(10, 4), c.text) << c.level;
    }
    score_table[0].score = 4294967295u;
    EXPECT_EQ(row_text(0).substr(0, 10), "4294967295");
    std::memcpy(score_table[7].name, "a;\0", 3);
    EXPECT_EQ(row_text(7).substr(14), "a; ");   // a zero byte shows as a gap, not an end
}

// The pending result sits in its place with the entries below pushed down by one.
TEST_F(ScoreScreen, PendingRowWithBlinkingCursor) {
    score = 60000000;
    level = FINISHED_60;
    std::memcpy(entry_name, "Q  ", 4);
    name_cursor = 1;
    EXPECT_EQ(row_text(2), "0075000000-40-N.A");
    EXPECT_EQ(row_text(3, 0), "0060000000-60-Q  ");
    EXPECT_EQ(row_text(3, 500), "0060000000-60-Q  ");
    EXPECT_EQ(row_text(3, 501), "0060000000-60-Q. ");
    EXPECT_EQ(row_text(3, 1999), "0060000000-60-Q. ");
    EXPECT_EQ(row_text(4), "0050000000 35 N.A");
    EXPECT_EQ(row_text(9), "0005000000 10 N.A");   // the old last entry is pushed out
    std::memcpy(entry_name, "QRS", 4);
    name_cursor = 3;
    EXPECT_EQ(row_text(3, 700), "0060000000-60-QRS*");
    EXPECT_EQ(row_text(3, 100), "0060000000-60-QRS");
}

TEST_F(ScoreScreen, TypingBackspaceAndLimits) {
    score = 2000000;
    screen_state = SCREEN_SCORES;
    struct Step { bool special; int key; const char* name; uint32_t cursor; NamedSample sound; };
    const Step steps[] = {
        {false, 8, "   ", 0, SAMPLE_GLTCH02},      // Backspace at 0: sound, no change
        {false, 'k', "k  ", 1, SAMPLE_GLTCH05},
        {false, 27, "k\x1b ", 2, SAMPLE_GLTCH05},  // nothing is filtered
        {false, 127, "k  ", 1, SAMPLE_GLTCH02},    // Delete
        {false, ' ', "k  ", 2, SAMPLE_GLTCH05},
        {false, '7', "k 7", 3, SAMPLE_GLTCH05},
        {false, 'z', "k 7", 3, NONE},              // a fourth character is ignored silently
        {true, GLUT_KEY_LEFT, "k  ", 2, SAMPLE_GLTCH02},
        {true, GLUT_KEY_RIGHT, "k  ", 2, NONE},
        {true, GLUT_KEY_F1, "k  ", 2, NONE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        if (s.special) scores_special(s.key, 0, 0);
        else scores_keyboard(static_cast<unsigned char>(s.key), 0, 0);
        EXPECT_STREQ(entry_name, s.name);
        EXPECT_EQ(name_cursor, s.cursor);
        EXPECT_EQ(only_sound(), s.sound);
        EXPECT_EQ(screen_state, SCREEN_SCORES);
    }
}

// Enter stores the entry in its place, drops the tenth, writes the file and ends name entry;
// the next key leaves for the menu.
TEST_F(ScoreScreen, EnterStoresSavesAndTheNextKeyLeaves) {
    screen_state = SCREEN_SCORES;
    score = 50000000;                          // equal to entry 3: goes to index 4
    level = 33;
    scores_keyboard('J', 0, 0);
    scores_keyboard('o', 0, 0);
    EXPECT_TRUE(file_bytes("Kolvane3000.hi").empty());   // nothing written before Enter
    sounds().clear();
    scores_keyboard('\r', 0, 0);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH01);
    EXPECT_EQ(score, 0u);
    EXPECT_FALSE(name_entry_active());
    EXPECT_EQ(score_table[3].score, 50000000u);
    EXPECT_EQ(score_table[4].score, 50000000u);
    EXPECT_EQ(score_table[4].level, 33);
    EXPECT_EQ(std::string(score_table[4].name, 3), "Jo ");
    EXPECT_EQ(score_table[4].padding, 0);
    EXPECT_EQ(score_table[5].score, 40000000u);
    EXPECT_EQ(score_table[9].score, 5000000u); // the old tenth is gone

    auto stored = file_bytes("Kolvane3000.hi");
    ASSERT_EQ(stored.size(), 120u);
    unscramble_score_bytes(stored.data(), stored.size());
    EXPECT_EQ(0, std::memcmp(stored.data(), score_table, 120));

    EXPECT_EQ(screen_state, SCREEN_SCORES);    // the screen stays until the next key
    scores_keyboard('x', 0, 0);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH02);
}

TEST_F(ScoreScreen, EnterWithNothingTypedStoresBlanksAndFinishedGamesUnlock) {
    screen_state = SCREEN_SCORES;
    score = 600000000;
    level = FINISHED_60;
    scores_keyboard('\r', 0, 0);
    EXPECT_EQ(std::string(score_table[0].name, 3), "   ");
    EXPECT_EQ(score_table[0].level, FINISHED_60);
    EXPECT_EQ(score_table[1].score, 500000000u);
    // The next start reads the progress back from the file.
    levels_unlocked = 40;
    set_default_score_table();
    load_settings_and_scores();
    EXPECT_EQ(score_table[0].score, 600000000u);
    EXPECT_EQ(levels_unlocked, 80u);
}

TEST_F(ScoreScreen, AnyInputLeavesAPlainTable) {
    struct Case { bool special; int key; };
    const Case cases[] = {{false, '\r'}, {false, 27}, {true, GLUT_KEY_LEFT}, {true, GLUT_KEY_F5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        screen_state = SCREEN_SCORES;
        score = 10;                              // a result that did not make the table
        if (c.special) scores_special(c.key, 0, 0);
        else scores_keyboard(static_cast<unsigned char>(c.key), 0, 0);
        EXPECT_EQ(screen_state, SCREEN_MENU);
        EXPECT_EQ(only_sound(), SAMPLE_GLTCH02);
        EXPECT_EQ(score, 10u);
    }
}

TEST_F(ScoreScreen, JoystickButtonsLeaveOnlyAPlainTable) {
    screen_state = SCREEN_SCORES;
    score = 2000000;                             // name entry: the joystick cannot type
    for (int poll = 0; poll < 8; ++poll) scores_joystick(1, 0, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    EXPECT_EQ(joy_hold[HOLD_BUTTONS], 0);
    score = 0;
    for (int poll = 0; poll < 8; ++poll) scores_joystick(0, -900, 900, 0);   // the stick is ignored
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    for (int poll = 0; poll < 3; ++poll) scores_joystick(2, 0, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    scores_joystick(2, 0, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(only_sound(), SAMPLE_GLTCH02);
    EXPECT_EQ(joy_hold[HOLD_BUTTONS], 0);
}

// A piece falls by its speed each millisecond; below the view it is dealt again from six draws
// of the shared generator in field order.
TEST_F(ScoreScreen, PieceRainFallsAndRespawnsFromTheGenerator) {
    for (RainPiece& p : piece_rain) {
        p = RainPiece{};
        p.y = 1.0f;
        p.speed = 0.001f;
        p.timer = 100;
    }
    piece_rain[7].y = -2.4995f;                  // falls below -2.5 in this step
    random_state = 12345;
    advance_piece_rain();
    EXPECT_FLOAT_EQ(piece_rain[0].y, 0.999f);
    EXPECT_EQ(piece_rain[0].timer, 99);
    uint32_t state = 12345;
    int32_t draws[6];
    for (int32_t& d : draws) {
        state = state * 214013u + 2531011u;
        d = static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
    EXPECT_EQ(random_state, state);              // exactly six draws
    const RainPiece& p = piece_rain[7];
    EXPECT_EQ(p.timer, draws[0] + 20000);
    EXPECT_FLOAT_EQ(p.speed, static_cast<float>(draws[1]) * 7.629628e-9f + 0.0004f);
    EXPECT_EQ(p.type, (draws[2] >> 6) % 7);
    EXPECT_FLOAT_EQ(p.x, static_cast<float>(draws[3]) * 0.00018311106f - 3.0f);
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(draws[4]) * 0.00003051851f + 2.5f);
    EXPECT_FLOAT_EQ(p.z, static_cast<float>(draws[5]) * 0.00009155553f);
    EXPECT_GE(p.y, 2.5f);
    EXPECT_LT(p.y, 3.5f);
    EXPECT_EQ(0, std::memcmp(p.shape, PIECE_SHAPES[p.type], sizeof p.shape));
}

// The display runs one rain step per elapsed millisecond.
TEST_F(ScoreScreen, DisplayAdvancesTheRainPerMillisecond) {
    screen_state = SCREEN_SCORES;
    for (RainPiece& p : piece_rain) {
        p = RainPiece{};
        p.y = 1.0f;
        p.speed = 0.001f;
        p.timer = 1000;
    }
    set_clock(2000);
    fake_now() = 2025;
    joy_poll_steps = 0;
    scores_display();
    EXPECT_EQ(screen_time, 2025u);
    EXPECT_EQ(piece_rain[100].timer, 1000 - 25);
    EXPECT_NEAR(piece_rain[100].y, 1.0f - 0.025f, 1e-5f);
}

}  // namespace
