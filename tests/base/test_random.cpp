// SPDX-License-Identifier: GPL-3.0-or-later
// The shared generator is exact: the deal of a new game depends on it.
#include <gtest/gtest.h>

#include "base/random.h"

TEST(SharedGenerator, FirstValuesFromTheDefaultSeed) {
    random_state = 1;
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int32_t value : expected) EXPECT_EQ(next_random(), value);
}

TEST(SharedGenerator, StaysInRangeAndWrapsTheState) {
    random_state = 0xFFFFFFFFu;
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = next_random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RANDOM_MAX);
    }
}
