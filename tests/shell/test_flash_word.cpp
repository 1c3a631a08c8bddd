// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/test_flash_word.cpp: the command-line word that asks for the reduced-flash mode.
#include <gtest/gtest.h>

#include "base/flash_settings.h"
#include "base/settings.h"
#include "shell/startup.h"

namespace {

TEST(StartupFlags, CalmTurnsTheModeOnAndAnswersTheNotice) {
    const struct {
        const char* command_line;
        bool on;
    } cases[] = {{"calm ", true}, {"windowed calm ", true}, {"", false}, {"Calm CALM ", false}, {"windowed ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command_line);
        flash_settings = {false, false};
        apply_startup_flags(6, 15, c.command_line);
        EXPECT_EQ(flash_settings.reduced_flash, c.on);
        EXPECT_EQ(flash_settings.notice_shown, c.on);
    }
    // A mode kept from before stays on without the word.
    flash_settings = {true, true};
    apply_startup_flags(6, 15, "");
    EXPECT_TRUE(flash_settings.reduced_flash);
    flash_settings = {false, false};
}

}  // namespace
