// SPDX-License-Identifier: GPL-3.0-or-later
// Screen changes and the screen clock that every display callback shares.
#include <gtest/gtest.h>

#include <vector>

#include "base/screen_state.h"

namespace {
// The tests move time by setting this value, so no case depends on real waiting.
uint32_t fake_now = 0;
uint32_t fake_elapsed() { return fake_now; }
std::vector<int32_t> installed;
void record_install(int32_t state) { installed.push_back(state); }

struct ScreenClock : ::testing::Test {
    void SetUp() override {
        elapsed_time_source = fake_elapsed;
        install_screen_callbacks = record_install;
        installed.clear();
        fake_now = 5000;
    }
    // The hook is a global that outlives the fixture, so it is cleared before other tests run.
    void TearDown() override { install_screen_callbacks = nullptr; }
};
}  // namespace

TEST_F(ScreenClock, ChangeRestartsTheClockSoTheFirstCallFindsOneMillisecond) {
    // A leftover time, so that the zero below proves a restart.
    screen_time = 1234;
    change_screen(SCREEN_MENU);
    EXPECT_EQ(screen_state, SCREEN_MENU);
    EXPECT_EQ(screen_time, 0u);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], SCREEN_MENU);
    update_screen_clock();   // no time has passed at all
    EXPECT_EQ(prev_screen_time, 0u);
    EXPECT_EQ(screen_time, 1u);
    EXPECT_FLOAT_EQ(screen_time_f, 1.0f);
}

// The clock counts from the change at 5000 and adds one: 7000 gives 2001 and 7500 gives 2501. A
// restart at the second change would have lost the 2001.
TEST_F(ScreenClock, KeepingTheClockOnlyInstallsTheNewSet) {
    change_screen(SCREEN_PLAYING);
    fake_now = 7000;
    update_screen_clock();
    change_screen_keep_clock(SCREEN_SCORES);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
    fake_now = 7500;
    update_screen_clock();
    EXPECT_EQ(prev_screen_time, 2001u);
    EXPECT_EQ(screen_time, 2501u);
    EXPECT_EQ(installed.back(), SCREEN_SCORES);
}
