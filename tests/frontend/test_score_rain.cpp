// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/test_score_rain.cpp: the score table's falling pieces are dealt from the shared
// generator in a fixed order.
#include <gtest/gtest.h>

#include <cstring>

#include "base/random.h"
#include "frontend/score_rain.h"
#include "game/game_state.h"

namespace {

// The shared generator, replayed independently of the game's own.
struct Replay {
    uint32_t state;
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7fff);
    }
};

TEST(ScoreRain, EveryPieceIsDealtWithSixDrawsInOrder) {
    random_state = 12345;
    seed_piece_rain();
    Replay replay{12345};
    for (int i = 0; i < PIECE_RAIN_COUNT; ++i) {
        SCOPED_TRACE(i);
        const RainPiece& p = piece_rain[i];
        EXPECT_EQ(p.timer, replay.next() + 20000);
        EXPECT_FLOAT_EQ(p.speed, static_cast<float>(replay.next()) * 7.629628e-9f + 0.0004f);
        const int32_t type = (replay.next() >> 6) % 7;
        ASSERT_EQ(p.type, type);
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(replay.next()) * 0.00018311106f - 3.0f);
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(replay.next()) * 0.00015259255f - 1.5f);
        EXPECT_FLOAT_EQ(p.z, static_cast<float>(replay.next()) * 0.00009155553f);
        EXPECT_GE(p.speed, 0.0004f);
        EXPECT_LE(p.speed, 0.00065f);
        EXPECT_EQ(std::memcmp(p.shape, PIECE_SHAPES[type], sizeof p.shape), 0);
    }
    EXPECT_EQ(random_state, replay.state);   // nothing else drawn
}

}  // namespace
