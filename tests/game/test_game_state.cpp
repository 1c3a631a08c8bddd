// SPDX-License-Identifier: GPL-3.0-or-later
// The collision test, the score pop-ups with their rings, and the level-change freeze.
#include "game_fixture.h"

using GameState = GameTest;

TEST_F(GameState, FitsAtTheEdgesAndOnBlocks) {
    struct Case { int32_t shape, row, column; int32_t block_row, block_column, block_value; bool fits; };
    const Case cases[] = {
        {0, 0, -1, -1, -1, 0, true},    // the bar's column 1 on board column 0
        {0, 0, -2, -1, -1, 0, false},   // column -1
        {0, 0, 8, -1, -1, 0, true},     // column 9
        {0, 0, 9, -1, -1, 0, false},    // column 10
        {0, -1, 3, -1, -1, 0, false},   // row -1
        {3, -1, 3, -1, -1, 0, true},    // the square's empty row 0 may hang below the floor
        {0, 0, 3, 2, 4, 1, false},      // on a block
        {0, 0, 3, 2, 4, 12, false},     // on a special block
        {0, 0, 3, 2, 5, 1, true},       // beside it
        {0, 20, 3, -1, -1, 0, true},    // the spawn place reaches row 23
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " at " << c.row << "," << c.column);
        std::memset(board, 0, sizeof board);
        if (c.block_row >= 0) board[c.block_row][c.block_column] = c.block_value;
        EXPECT_EQ(fits(PIECE_SHAPES[c.shape], c.row, c.column), c.fits);
    }
}

TEST_F(GameState, SmallPointsShowNoParticlesAndBookWithinTwoSteps) {
    const uint32_t slot = popup_index;
    const uint32_t particle = particle_index;
    const uint32_t state = random_state;
    add_score_popup(99, 0.5f, 0.5f);
    EXPECT_EQ(popup_index, slot);
    EXPECT_EQ(particle_index, particle);
    EXPECT_EQ(random_state, state);   // no particle, no draw
    step(2);
    EXPECT_EQ(score, 99u);
}

TEST_F(GameState, HundredPointsShowThreeDigitsAndBookAfterTheTimer) {
    uint32_t foreseen = random_state;
    add_score_popup(100, 0.2f, 0.3f);
    EXPECT_EQ(popup_index, 1u);
    // "1" has 6 cells, "0" 12: 30 particles, least significant digit first.
    ASSERT_EQ(particle_index, 30u);
    const ScoreParticle& first = particles[0];   // digit 0, bottom glyph row, left column
    EXPECT_FLOAT_EQ(first.x, 6.0f / 60.0f + 0.2f);
    EXPECT_FLOAT_EQ(first.y, 0.3f);
    EXPECT_EQ(particle_age(first), 0u);
    EXPECT_EQ(first.life, 1000u + static_cast<uint32_t>(foresee_random(foreseen) % 128));
    const ScoreParticle& last = particles[29];   // digit 1, top glyph row, right column
    EXPECT_FLOAT_EQ(last.x, (2.0f + 6.0f - 8.0f) / 60.0f + 0.2f);
    EXPECT_FLOAT_EQ(last.y, 4.0f / 60.0f + 0.3f);
    for (int32_t i = 1; i < 30; ++i) foresee_random(foreseen);
    EXPECT_EQ(random_state, foreseen);   // one draw per particle

    piece_row = 10;       // keep the piece from locking meanwhile
    fall_delay = 1 << 30;
    step(1000);
    EXPECT_EQ(score, 0u);
    step();
    EXPECT_EQ(score, 100u);
    EXPECT_EQ(particle_age(particles[0]), 1000u < particles[0].life ? 1001u : particles[0].life);
    step(3000);
    EXPECT_EQ(particle_age(particles[0]), particles[0].life);   // a spent particle stays spent
}

TEST_F(GameState, WrappedSlotBooksWaitingPointsAtOnce) {
    for (int32_t i = 0; i < POPUP_SLOTS; ++i) add_score_popup(100 + i, 0.0f, 0.0f);
    EXPECT_EQ(popup_index, 0u);
    EXPECT_EQ(score, 0u);
    add_score_popup(5000, 0.0f, 0.0f);
    EXPECT_EQ(score, 100u);            // slot 0's waiting points, booked as it is reused
    EXPECT_EQ(popup_value[0], 5000u);
    uint64_t waiting = 0;
    for (uint32_t v : popup_value) waiting += v;
    EXPECT_EQ(score + waiting, 5000u + 128u * 100u + 127u * 128u / 2u);   // nothing lost
}

TEST_F(GameState, ParticleRingOverwritesTheOldest) {
    for (int32_t i = 0; i < 34; ++i) add_score_popup(100, 0.0f, 0.0f);   // 1020 particles
    EXPECT_EQ(particle_index, 1020u);
    particle_clock += 77;
    ASSERT_EQ(particle_age(particles[0]), 77u);
    add_score_popup(111, 0.9f, 0.0f);   // 3 x 6 = 18 particles: wraps to index 14
    EXPECT_EQ(particle_index, 14u);
    EXPECT_EQ(particle_age(particles[0]), 0u);
    EXPECT_EQ(particle_age(particles[14]), 77u);   // the next oldest is left as it was
    EXPECT_GT(particles[0].x, 0.9f);
}

TEST_F(GameState, NothingMovesDuringLevelFreeze) {
    place_piece(0, 10, 3);
    level_freeze = 3;
    popup_timer[5] = 7;
    popup_value[5] = 500;
    particles[2] = {0.1f, 0.1f, 1000, particle_clock};
    const uint32_t state = random_state;
    step(3);
    EXPECT_EQ(level_freeze, 0);
    EXPECT_EQ(piece_row, 10);
    EXPECT_EQ(popup_timer[5], 7u);
    EXPECT_EQ(particle_age(particles[2]), 0u);
    EXPECT_EQ(random_state, state);
    step();
    EXPECT_EQ(piece_row, 9);
    EXPECT_EQ(popup_timer[5], 6u);
    EXPECT_EQ(particle_age(particles[2]), 1u);
}

// A huge run of points (a vast drilled area late in a long game) stops at the largest score
// instead of wrapping round to a small one and costing the player the table.
TEST_F(GameState, TheScoreStopsAtItsLargestValueInsteadOfWrapping) {
    score = 4294967000u;
    add_score_popup(200, 0.5f, 0.5f);
    add_score_popup(4000000000u, 0.5f, 0.5f);
    step(1001);
    EXPECT_EQ(score, 4294967295u);

    SetUp();
    score = 4294967290u;
    popup_value[popup_index] = 50;          // a waiting slot booked at once by the next pop-up
    add_score_popup(7, 0.5f, 0.5f);
    EXPECT_EQ(score, 4294967295u);
}
