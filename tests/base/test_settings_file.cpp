// SPDX-License-Identifier: GPL-3.0-or-later
// tests/base/test_settings_file.cpp: the settings file: defaults on first start, round trip,
// short files, an unwritable place and the per-user fallback.
#include "test_settings_file_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/display_modes.h"
#include "base/settings.h"

namespace {

using SettingsFile = FilesTest;

Settings make_custom() {
    Settings s;
    std::memset(&s, 0, sizeof s);
    s.window_width = 800;
    s.window_height = 600;
    s.fullscreen = 0;
    s.padding[0] = 0x11;   // written as held in memory
    s.music_volume = 3;
    s.sfx_volume = 0;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        s.key_binding[a] = 0x80000030u + static_cast<uint32_t>(a);
        s.joy_binding[a] = 1u << a;
    }
    return s;
}

TEST_F(SettingsFile, FirstStartCreatesFileWithDefaults) {
    load_settings_and_scores();
    auto bytes = read_bytes("Kolvane3000.cfg");
    ASSERT_EQ(bytes.size(), 68u);
    const unsigned char expect[68] = {
        0x00, 0x04, 0, 0,  0x00, 0x03, 0, 0,  1, 0, 0, 0,  192, 0, 0, 0,  255, 0, 0, 0,
        100, 0, 0, 0,  102, 0, 0, 0,  103, 0, 0, 0,  101, 0, 0, 0,  0x61, 0, 0, 0x80,  0x73, 0, 0, 0x80,
        0, 0, 0, 0x80,  1, 0, 0, 0x80,  3, 0, 0, 0x80,  1, 0, 0, 0,  2, 0, 0, 0,  4, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), expect, 68));
    EXPECT_EQ(0, std::memcmp(&settings, expect, 68));
    EXPECT_TRUE(exists("Kolvane3000.hi"));
    EXPECT_FALSE(exists(data_home));   // the per-user directory is made only when needed
    EXPECT_EQ(entries_in(work).size(), 2u);   // no temporary file left behind
}

TEST_F(SettingsFile, SavedRecordIsReadBackByteForByte) {
    load_settings_and_scores();
    Settings custom = make_custom();
    settings = custom;
    save_settings();
    EXPECT_EQ(read_bytes("Kolvane3000.cfg").size(), 68u);
    set_default_settings();
    load_settings_and_scores();
    EXPECT_EQ(0, std::memcmp(&settings, &custom, sizeof custom));
}

TEST_F(SettingsFile, LongerFileGivesItsFirst68Bytes) {
    Settings custom = make_custom();
    unsigned char bytes[80];
    std::memset(bytes, 0xEE, sizeof bytes);
    std::memcpy(bytes, &custom, sizeof custom);
    write_bytes("Kolvane3000.cfg", bytes, sizeof bytes);
    load_settings_and_scores();
    EXPECT_EQ(0, std::memcmp(&settings, &custom, sizeof custom));
    EXPECT_EQ(read_bytes("Kolvane3000.cfg").size(), 80u);   // reading never rewrites it
}

// A cut-off file keeps the bytes present; the defaults fill the rest, and a size below 2
// (which would open no window) falls back to the default size.
TEST_F(SettingsFile, ShortFilesKeepTheirBytesOverDefaults) {
    struct Case { size_t length; int32_t width; int32_t height; uint8_t fullscreen; uint32_t music; };
    const Case cases[] = {
        {0, 1024, 768, 1, 192},   // empty: the defaults
        {4, 800, 768, 1, 192},    // a width without its height
        {8, 800, 600, 1, 192},
        {12, 800, 600, 0, 192},
        {16, 800, 600, 0, 3},
    };
    Settings custom = make_custom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        write_bytes("Kolvane3000.cfg", &custom, c.length);
        load_settings_and_scores();
        EXPECT_EQ(settings.window_width, c.width);
        EXPECT_EQ(settings.window_height, c.height);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
        EXPECT_EQ(settings.music_volume, c.music);
        EXPECT_EQ(settings.key_binding[0], 100u);
        EXPECT_EQ(settings.joy_binding[5], 4u);
    }
}

TEST_F(SettingsFile, OutOfRangeValuesAreMended) {
    Settings odd = make_custom();
    odd.window_width = 0;
    odd.window_height = 0;
    odd.music_volume = 1000;
    odd.sfx_volume = 256;
    write_bytes("Kolvane3000.cfg", &odd, sizeof odd);
    load_settings_and_scores();
    EXPECT_EQ(settings.window_width, 1024);
    EXPECT_EQ(settings.window_height, 768);
    EXPECT_EQ(settings.music_volume, 255u);
    EXPECT_EQ(settings.sfx_volume, 255u);
    EXPECT_EQ(settings.key_binding[3], odd.key_binding[3]);
}

// The fixture hides the display; the cases that need the screen's modes put it back.
const char* const THE_DISPLAY = std::getenv("DISPLAY");

TEST_F(SettingsFile, SizesBeyondTheScreenTakeTheDesktopSize) {
    struct Case { const char* name; bool on_screen; int32_t width, height; bool kept; };
    const Case cases[] = {
        {"a random file's size", false, 19877, 12325, false},
        {"the largest size kept", false, 16384, 16384, true},
        {"too wide", false, 16385, 600, false},
        {"too tall", false, 800, 16385, false},
        {"wider than every mode", true, -1, 0, false},    // -1: one more than the largest mode
        {"taller than every mode", true, 0, -1, false},
        {"a mode's size", true, 0, 0, true},                // 0: the largest mode's size
        {"a small window", true, 640, 480, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.on_screen) {
            if (THE_DISPLAY == nullptr) continue;   // run without an X server: nothing to compare with
            setenv("DISPLAY", THE_DISPLAY, 1);
        } else {
            unsetenv("DISPLAY");
        }
        int32_t desktop_width = 1024;   // without a display
        int32_t desktop_height = 768;
        uint32_t mode_width = 0;
        uint32_t mode_height = 0;
        if (c.on_screen) {
            ASSERT_TRUE(desktop_size(&desktop_width, &desktop_height));
            ASSERT_TRUE(largest_display_mode(&mode_width, &mode_height));
        }
        auto size = [](int32_t wanted, uint32_t largest) {
            return wanted == -1 ? static_cast<int32_t>(largest) + 1 : wanted == 0 ? static_cast<int32_t>(largest) : wanted;
        };
        Settings stored = make_custom();
        stored.window_width = size(c.width, mode_width);
        stored.window_height = size(c.height, mode_height);
        write_bytes("Kolvane3000.cfg", &stored, sizeof stored);
        load_settings_and_scores();
        EXPECT_EQ(settings.window_width, c.kept ? stored.window_width : desktop_width);
        EXPECT_EQ(settings.window_height, c.kept ? stored.window_height : desktop_height);
        EXPECT_EQ(settings.music_volume, stored.music_volume);   // the rest is as stored
        save_settings();                                         // and what is saved is mended
        const auto saved = read_bytes("Kolvane3000.cfg");
        ASSERT_EQ(saved.size(), sizeof(Settings));
        EXPECT_EQ(0, std::memcmp(saved.data(), &settings, sizeof settings));
    }
    unsetenv("DISPLAY");
}

// Sixty-eight random bytes: whatever they hold, the game starts with a size it can show.
TEST_F(SettingsFile, RandomBytesGiveAUsableWindow) {
    std::mt19937 generator(68);
    for (int file = 0; file < 50; ++file) {
        SCOPED_TRACE(file);
        unsigned char bytes[sizeof(Settings)];
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator());
        write_bytes("Kolvane3000.cfg", bytes, sizeof bytes);
        load_settings_and_scores();
        EXPECT_GE(settings.window_width, 2);
        EXPECT_LE(settings.window_width, 16384);
        EXPECT_GE(settings.window_height, 2);
        EXPECT_LE(settings.window_height, 16384);
        EXPECT_LE(settings.music_volume, 255u);
        EXPECT_LE(settings.sfx_volume, 255u);
    }
}

// A directory where the file should be makes the current directory unusable for it: the
// settings go to the per-user directory, and the next start tries the current directory first.
TEST_F(SettingsFile, DirectoryInTheWayUsesTheFallback) {
    ASSERT_EQ(mkdir("Kolvane3000.cfg", 0755), 0);
    load_settings_and_scores();
    EXPECT_TRUE(is_directory("Kolvane3000.cfg"));
    EXPECT_EQ(read_bytes(fallback("Kolvane3000.cfg")).size(), 68u);
    EXPECT_EQ(settings.music_volume, 192u);

    settings = make_custom();
    save_settings();
    auto saved = read_bytes(fallback("Kolvane3000.cfg"));
    ASSERT_EQ(saved.size(), 68u);
    Settings custom = make_custom();
    EXPECT_EQ(0, std::memcmp(saved.data(), &custom, 68));

    set_default_settings();
    load_settings_and_scores();   // the current directory is still blocked: read the fallback
    EXPECT_EQ(0, std::memcmp(&settings, &custom, sizeof custom));

    ASSERT_EQ(rmdir("Kolvane3000.cfg"), 0);
    set_default_settings();
    load_settings_and_scores();   // now the current directory wins again: fresh defaults there
    EXPECT_EQ(settings.music_volume, 192u);
    EXPECT_EQ(read_bytes("Kolvane3000.cfg").size(), 68u);
}

TEST_F(SettingsFile, NowhereToWriteKeepsDefaultsSilently) {
    ASSERT_EQ(mkdir("Kolvane3000.cfg", 0755), 0);
    // A plain file where the per-user directory should be: it can be neither made nor used.
    write_bytes(data_home, "x", 1);
    load_settings_and_scores();
    EXPECT_EQ(settings.sfx_volume, 255u);
    settings.sfx_volume = 7;
    save_settings();   // must not fail loudly
    EXPECT_EQ(settings.sfx_volume, 7u);
}

// A save goes through a temporary file that is renamed into place: when the rename is refused
// nothing is left behind in the current directory and the fallback gets the record.
TEST_F(SettingsFile, BlockedSaveLeavesNoTemporaryFile) {
    ASSERT_EQ(mkdir("Kolvane3000.cfg", 0755), 0);
    ASSERT_EQ(mkdir("Kolvane3000.cfg/inner", 0755), 0);   // a non-empty directory
    load_settings_and_scores();
    settings.music_volume = 9;
    save_settings();
    EXPECT_TRUE(is_directory("Kolvane3000.cfg/inner"));
    auto saved = read_bytes(fallback("Kolvane3000.cfg"));
    ASSERT_EQ(saved.size(), 68u);
    EXPECT_EQ(saved[12], 9);
    auto names = entries_in(work);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kolvane3000.cfg", "Kolvane3000.hi"}));
    EXPECT_EQ(entries_in(data_home + "/kolvane3000"), std::vector<std::string>{"Kolvane3000.cfg"});
}

}  // namespace
