// SPDX-License-Identifier: GPL-3.0-or-later
// tests/base/test_flash_settings.cpp: the small file that keeps the reduced-flash choice and the
// answered first-start notice: its text, where it is read and written, and what a missing or
// odd file means.
#include <string>

#include "base/flash_settings.h"
#include "base/settings.h"
#include "test_settings_file_fixture.h"

namespace {

using FlashSettingsFile = FilesTest;

FlashSettings parse(const std::string& text) { return parse_flash_settings(text.data(), text.size()); }

TEST(FlashSettingsText, RoundTripsAndSkipsWhatItDoesNotKnow) {
    for (bool reduced : {false, true})
        for (bool shown : {false, true}) {
            const FlashSettings read = parse(flash_settings_text({reduced, shown}));
            EXPECT_EQ(read.reduced_flash, reduced);
            EXPECT_EQ(read.notice_shown, shown);
        }
    EXPECT_EQ(flash_settings_text({true, false}), "reduced_flash 1\nnotice_shown 0\n");
    const struct {
        const char* text;
        bool reduced, shown;
    } cases[] = {
        {"", false, false},
        {"notice_shown 1", false, true},                        // no final newline
        {"reduced_flash 1\r\nnotice_shown 1\r\n", true, true},  // written elsewhere
        {"reduced_flash yes\nnotice_shown 2\n", false, false},  // values it cannot read
        {"colour blue\nreduced_flash 1\n", true, false},        // a line from a later version
        {"\x01\xff\x7f garbage", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FlashSettings read = parse(c.text);
        EXPECT_EQ(read.reduced_flash, c.reduced);
        EXPECT_EQ(read.notice_shown, c.shown);
    }
}

TEST_F(FlashSettingsFile, AFirstStartHasNeitherAndWritesNothing) {
    flash_settings = {true, true};
    load_flash_settings();
    EXPECT_FALSE(flash_settings.reduced_flash);
    EXPECT_FALSE(flash_settings.notice_shown);
    EXPECT_TRUE(entries_in(work).empty());
    EXPECT_FALSE(exists(data_home));   // the per-user directory is not made for nothing
}

TEST_F(FlashSettingsFile, SavedBesideTheProgramAndReadBack) {
    flash_settings = {true, true};
    ASSERT_TRUE(save_flash_settings());
    EXPECT_EQ(entries_in(work), std::vector<std::string>{FLASH_SETTINGS_FILE_NAME});   // no temporary left
    flash_settings = {false, false};
    load_flash_settings();
    EXPECT_TRUE(flash_settings.reduced_flash);
    EXPECT_TRUE(flash_settings.notice_shown);
    // The 68-byte settings file is another file, untouched.
    EXPECT_FALSE(exists(work + "/" + SETTINGS_FILE_NAME));
}

TEST_F(FlashSettingsFile, AnUnwritableProgramDirectoryUsesThePerUserOne) {
    ASSERT_EQ(chmod(work.c_str(), 0555), 0);
    if (access(work.c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who may write anywhere";
    flash_settings = {false, true};
    ASSERT_TRUE(save_flash_settings());
    EXPECT_TRUE(exists(fallback(FLASH_SETTINGS_FILE_NAME)));
    flash_settings = {true, false};
    load_flash_settings();
    EXPECT_FALSE(flash_settings.reduced_flash);
    EXPECT_TRUE(flash_settings.notice_shown);
    chmod(work.c_str(), 0755);
}

TEST_F(FlashSettingsFile, ADirectoryInItsPlaceIsNoFile) {
    ASSERT_EQ(mkdir((work + "/" + FLASH_SETTINGS_FILE_NAME).c_str(), 0755), 0);
    flash_settings = {true, true};
    load_flash_settings();
    EXPECT_FALSE(flash_settings.notice_shown);
}

}  // namespace
