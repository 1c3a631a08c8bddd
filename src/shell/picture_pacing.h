// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/picture_pacing.h: how many pictures a second the game starts: picture starts spaced
// by the display's refresh period, and the watch that tells whether the buffer swap itself
// already waits for the display. Plain rules over nanosecond times, no window needed.
#pragma once
#include <cstdint>

constexpr int64_t NS_PER_SECOND = 1000000000;
constexpr int32_t FALLBACK_REFRESH_MILLIHZ = 60000;   // a display that does not say its rate

// One refresh period of a display running at `millihertz`; 60 Hz where that is 0 or less.
int64_t refresh_period_ns(int32_t millihertz);

// Picture starts on a fixed grid of one period, so that the average rate is the display's even
// when single pictures start a little late. A picture that starts more than a whole period late
// begins the grid anew at its own start: the ones after it do not race to make up the lost time.
struct PictureSpacing {
    int64_t period_ns = 0;       // 0: no spacing (the buffer swap waits for the display)
    int64_t next_start_ns = 0;   // the earliest start of the next picture; 0 before the first
};
// How long a picture wanted at now_ns must still wait: 0 to start it now.
int64_t picture_wait_ns(const PictureSpacing& spacing, int64_t now_ns);
// Books a picture started at now_ns.
void picture_started(PictureSpacing& spacing, int64_t now_ns);

// With a swap interval of 1 a picture cannot start sooner than one refresh after the one
// before. A driver may accept the interval and still not wait (software drivers, a server with
// no display behind it, a user setting that turns the wait off): SWAP_WATCH_PICTURES pictures
// that together took less than SWAP_WATCH_SHARE of their refresh periods prove it, and from
// then on the swap is not trusted again.
constexpr int32_t SWAP_WATCH_PICTURES = 30;
constexpr double SWAP_WATCH_SHARE = 2.0 / 3.0;   // leaves room for a display a little faster than said
struct SwapWatch {
    int64_t period_ns = 0;
    int64_t first_start_ns = 0;   // start of the first picture of the pictures counted
    int32_t counted = 0;          // pictures started since then
    bool swap_waits = true;       // until seen otherwise
};
// Notes a picture start; returns false once the swap has been seen not to wait.
bool swap_watch_picture(SwapWatch& watch, int64_t now_ns);
