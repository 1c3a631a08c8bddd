// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/test_desktop_rules.cpp: the rules behind the game's manners on the desktop: where
// the keyboard focus is judged to be, and how many pictures a second are started.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/focus_rule.h"
#include "shell/picture_pacing.h"

namespace {

// A desktop as a window manager builds it: root 10; the game's frame 20 holding the game's
// window 21 and its child 22; another program's frame 30 holding its window 31.
struct Tree {
    uint64_t window;
    uint64_t parent;
};
const Tree DESKTOP[] = {{10, 0}, {20, 10}, {21, 20}, {22, 21}, {30, 10}, {31, 30}};

uint64_t desktop_parent(uint64_t window, void*) {
    for (const Tree& t : DESKTOP) {
        if (t.window == window) return t.parent;
    }
    return 0;   // unknown: gone, or never there
}

// A broken answer that makes window 31 its own grandparent.
uint64_t looping_parent(uint64_t window, void*) {
    if (window == 31) return 30;
    return window == 30 ? 31 : 0;
}

TEST(FocusRule, WhereTheKeysGo) {
    struct Case {
        const char* what;
        uint64_t focus;
        FocusPlace expect;
    };
    const Case cases[] = {
        {"the game's window", 21, FocusPlace::GAME},
        {"a window inside the game's", 22, FocusPlace::GAME},
        {"another program's window", 31, FocusPlace::ELSEWHERE},
        {"another program's frame", 30, FocusPlace::ELSEWHERE},
        {"a window the tree does not know", 99, FocusPlace::ELSEWHERE},
        {"the game's frame: keys follow the pointer into the game", 20, FocusPlace::UNKNOWN},
        {"the root: keys follow the pointer", 10, FocusPlace::UNKNOWN},
        {"PointerRoot: no window manager, focus follows the pointer", FOCUS_POINTER_ROOT, FocusPlace::UNKNOWN},
        {"None: the keys go nowhere", FOCUS_NONE, FocusPlace::UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judge_focus(c.focus, 21, desktop_parent, nullptr), c.expect);
    }
}

TEST(FocusRule, NoGameWindowIsNeverJudgedAndALoopingTreeEnds) {
    EXPECT_EQ(judge_focus(31, 0, desktop_parent, nullptr), FocusPlace::UNKNOWN);
    EXPECT_EQ(judge_focus(31, 21, looping_parent, nullptr), FocusPlace::ELSEWHERE);
}

constexpr int64_t MS = 1000000;

TEST(PicturePacing, RefreshPeriodOfTheDisplayOr60Hz) {
    EXPECT_EQ(refresh_period_ns(60000), 16666666);
    EXPECT_EQ(refresh_period_ns(144000), 6944444);
    EXPECT_EQ(refresh_period_ns(0), refresh_period_ns(60000));
    EXPECT_EQ(refresh_period_ns(-5), refresh_period_ns(60000));
}

// Pictures wanted as fast as they come, for sixty periods of 60 Hz (a second) at a given
// picture cost: the count started is the rate, whatever the cost below a period.
int pictures_in_a_second(int64_t period, int64_t cost) {
    PictureSpacing s;
    s.period_ns = period;
    int64_t now = 5 * NS_PER_SECOND;   // any start
    const int64_t end = now + 60 * refresh_period_ns(60000);
    int started = 0;
    while (now < end) {
        now += picture_wait_ns(s, now);
        if (now >= end) break;
        picture_started(s, now);
        ++started;
        now += cost;
    }
    return started;
}

TEST(PicturePacing, AtMostOnePictureAPeriodAndTheFullRateWhenPicturesAreCheap) {
    const int64_t period = refresh_period_ns(60000);
    for (int64_t cost : {int64_t{0}, int64_t{1}, 5 * MS, 16 * MS}) {
        SCOPED_TRACE(cost);
        EXPECT_EQ(pictures_in_a_second(period, cost), 60);
    }
    // Pictures that cost more than a period are never held back.
    EXPECT_EQ(pictures_in_a_second(period, 25 * MS), 40);
    // No spacing: every wanted picture starts.
    EXPECT_EQ(pictures_in_a_second(0, 10 * MS), 100);
}

TEST(PicturePacing, ALittleLateKeepsTheGridAWholePeriodLateStartsItAnew) {
    PictureSpacing s;
    s.period_ns = 10 * MS;
    picture_started(s, 100 * MS);
    EXPECT_EQ(picture_wait_ns(s, 104 * MS), 6 * MS);
    picture_started(s, 113 * MS);   // 3 ms late: the next is still due on the grid
    EXPECT_EQ(s.next_start_ns, 120 * MS);
    picture_started(s, 145 * MS);   // a stall: no burst of pictures to catch up
    EXPECT_EQ(s.next_start_ns, 155 * MS);
    EXPECT_EQ(picture_wait_ns(s, 160 * MS), 0);
}

// Pictures at a steady interval, as the swap lets them come; returns what the watch concludes.
bool swap_seen_waiting(int64_t period, int64_t interval, int pictures) {
    SwapWatch w;
    w.period_ns = period;
    int64_t now = NS_PER_SECOND;
    for (int i = 0; i < pictures; ++i, now += interval) swap_watch_picture(w, now);
    return w.swap_waits;
}

TEST(SwapWatch, TrustsASwapThatWaitsAndNotOneThatDoesNot) {
    const int64_t period = refresh_period_ns(60000);
    struct Case {
        const char* what;
        int64_t interval;
        int pictures;
        bool waits;
    };
    const Case cases[] = {
        {"pictures at the display's rate", period, 1000, true},
        {"pictures slower than the display", 3 * period, 100, true},
        {"a display a little faster than said (75 Hz for 60)", NS_PER_SECOND / 75, 1000, true},
        {"pictures twice the display's rate", period / 2, 100, false},
        {"a thousand pictures a second", MS, 100, false},
        {"too few pictures to tell", MS, SWAP_WATCH_PICTURES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(swap_seen_waiting(period, c.interval, c.pictures), c.waits);
    }
}

TEST(SwapWatch, OnceSeenNotWaitingItIsNotTrustedAgain) {
    const int64_t period = refresh_period_ns(60000);
    SwapWatch w;
    w.period_ns = period;
    int64_t now = NS_PER_SECOND;
    for (int i = 0; i <= SWAP_WATCH_PICTURES; ++i, now += MS) swap_watch_picture(w, now);
    ASSERT_FALSE(w.swap_waits);
    for (int i = 0; i < 10 * SWAP_WATCH_PICTURES; ++i, now += 2 * period) EXPECT_FALSE(swap_watch_picture(w, now));
}

}  // namespace
