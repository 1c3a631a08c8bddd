// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/picture_pacing.cpp: the spacing of picture starts and the watch on the buffer swap.
#include "shell/picture_pacing.h"

int64_t refresh_period_ns(int32_t millihertz) {
    if (millihertz <= 0) millihertz = FALLBACK_REFRESH_MILLIHZ;
    // Multiplying before dividing keeps the precision in whole numbers: 60000 gives 1000000000000
    // / 60000 = 16666666 ns, rounded down.
    return NS_PER_SECOND * 1000 / millihertz;
}

int64_t picture_wait_ns(const PictureSpacing& spacing, int64_t now_ns) {
    if (spacing.period_ns <= 0 || spacing.next_start_ns <= now_ns) return 0;
    return spacing.next_start_ns - now_ns;
}

void picture_started(PictureSpacing& spacing, int64_t now_ns) {
    if (spacing.period_ns <= 0) return;
    const bool late_by_a_period = now_ns - spacing.next_start_ns > spacing.period_ns;
    if (spacing.next_start_ns == 0 || late_by_a_period) {
        spacing.next_start_ns = now_ns + spacing.period_ns;
    } else {
        // Steps from the booked time, not from now_ns, so small delays do not add up: with a
        // period of 16, a picture booked for 100 but started at 105 books 116, not 121.
        spacing.next_start_ns += spacing.period_ns;
    }
}

bool swap_watch_picture(SwapWatch& watch, int64_t now_ns) {
    if (!watch.swap_waits || watch.period_ns <= 0) return watch.swap_waits;
    if (watch.counted == 0) watch.first_start_ns = now_ns;
    if (watch.counted < SWAP_WATCH_PICTURES) {
        ++watch.counted;
        return true;
    }
    // SWAP_WATCH_PICTURES refresh periods at the least, had each swap waited for one.
    const double took = static_cast<double>(now_ns - watch.first_start_ns);
    // The picture after the 30 counted closes 30 full gaps; at 60 Hz they must take about 333 ms.
    const double least = SWAP_WATCH_SHARE * static_cast<double>(watch.period_ns) * SWAP_WATCH_PICTURES;
    if (took < least) watch.swap_waits = false;
    watch.first_start_ns = now_ns;
    // This picture also opens the next count, hence 1 and not 0.
    watch.counted = 1;
    return watch.swap_waits;
}
