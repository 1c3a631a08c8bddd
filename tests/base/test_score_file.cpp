// SPDX-License-Identifier: GPL-3.0-or-later
// tests/base/test_score_file.cpp: the scrambled score-table file, its defaults, and the game
// lengths it unlocks.
#include "test_settings_file_fixture.h"

#include <cstring>

#include "base/settings.h"

namespace {

using ScoreFile = FilesTest;

// Gives repeatable test data: the same seed yields the same bytes on each run. Unsigned arithmetic
// wraps at 32 bits, and each byte is bits 16 to 23 of the state, so seed 1 steps to 1103527590 and
// gives 0xC6 first.
std::vector<uint8_t> pattern_bytes(uint32_t seed) {
    std::vector<uint8_t> bytes(SCORE_FILE_BYTES);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

TEST(ScoreScramble, UndoesItselfAndKeepsByteZero) {
    for (uint32_t seed : {1u, 2u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        auto plain = pattern_bytes(seed);
        auto bytes = plain;
        scramble_score_bytes(bytes.data(), bytes.size());
        EXPECT_EQ(bytes[0], plain[0]);
        EXPECT_NE(bytes, plain);
        unscramble_score_bytes(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, plain);
    }
    std::vector<uint8_t> zeros(SCORE_FILE_BYTES, 0);
    auto bytes = zeros;
    scramble_score_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, zeros);   // a zero chain stays zero
}

// Changing one stored byte disturbs that byte and the next one after unscrambling, no more.
TEST(ScoreScramble, OneStoredByteChangesTwoValues) {
    auto plain = pattern_bytes(7);
    auto stored = plain;
    scramble_score_bytes(stored.data(), stored.size());
    // Both ends are covered: 118 is the last byte that has a follower, while at 119 the index at +
    // 1 lies past the end, so just one value may differ.
    for (size_t at : {size_t{0}, size_t{1}, size_t{50}, size_t{118}, size_t{119}}) {
        SCOPED_TRACE(at);
        auto changed = stored;
        changed[at] ^= 0x01;   // an odd K keeps a one-bit change visible in the next byte
        unscramble_score_bytes(changed.data(), changed.size());
        for (size_t k = 0; k < changed.size(); ++k) {
            if (k == at || k == at + 1) {
                EXPECT_NE(changed[k], plain[k]) << k;
            } else {
                EXPECT_EQ(changed[k], plain[k]) << k;
            }
        }
    }
}

TEST(ScoreDefaults, TableAndNames) {
    set_default_score_table();
    const uint32_t scores[10] = {500000000, 100000000, 75000000, 50000000, 40000000,
                                 30000000,  20000000,  10000000, 5000000,  1000000};
    const int32_t levels[10] = {-1, -2, -3, 35, 30, 25, 20, 15, 10, 5};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(score_table[i].score, scores[i]);
        EXPECT_EQ(score_table[i].level, levels[i]);
        // Reads the name as raw bytes at offset 8, behind the four-byte score and level, so the
        // record layout is checked along with the text and its closing zero.
        const auto* raw = reinterpret_cast<const unsigned char*>(&score_table[i]) + 8;
        EXPECT_EQ(raw[0], 'N');
        EXPECT_EQ(raw[1], '.');
        EXPECT_EQ(raw[2], 'A');
        EXPECT_EQ(raw[3], 0);
    }
}

// A level counts by its full 32-bit value. The default -1 has the low 16 bits 65535, so a
// comparison of 16 bits alone would open 80 levels from an untouched table.
TEST(ScoreUnlock, DerivedFromFullLevelValues) {
    struct Case { int32_t levels[3]; uint32_t expect; };
    const Case cases[] = {
        {{-1, -2, -3}, 40},               // the defaults look finished but open nothing
        {{65533, 5, 5}, 60},
        {{5, 5, 65533}, 60},
        {{65534, 5, 5}, 80},
        {{65535, 5, 5}, 80},
        {{65533, 65535, 65533}, 80},      // order does not matter
        {{65535, 65533, 5}, 80},
        {{0x1FFFF, 0x1FFFE, 0x1FFFD}, 40},  // same low 16 bits, not the values the game writes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        set_default_score_table();
        // The values go into entries 3 to 5, below the negative defaults, so the scan has to look
        // past the top rows; the highest unlock found wins.
        for (int i = 0; i < 3; ++i) score_table[3 + i].level = c.levels[i];
        // Starts each case from 40, so that an 80 from the case before cannot pass for a result.
        levels_unlocked = 40;
        derive_levels_unlocked();
        EXPECT_EQ(levels_unlocked, c.expect);
    }
}

TEST_F(ScoreFile, FirstStartWritesTheScrambledDefaults) {
    load_settings_and_scores();
    EXPECT_EQ(levels_unlocked, 40u);
    auto stored = read_bytes("Kolvane3000.hi");
    ASSERT_EQ(stored.size(), 120u);
    // The expected bytes are built from fresh defaults, not from what the load left in memory.
    set_default_score_table();
    std::vector<uint8_t> plain(120);
    std::memcpy(plain.data(), score_table, 120);
    std::vector<uint8_t> expect = plain;
    scramble_score_bytes(expect.data(), expect.size());
    EXPECT_EQ(stored, expect);
    EXPECT_NE(stored, plain);
}

TEST_F(ScoreFile, SavedTableIsReadBackAndUnlocks) {
    load_settings_and_scores();
    // 45000000 lies between the 50000000 above and the 30000000 below, so the table stays in
    // descending order.
    score_table[4].score = 45000000;
    score_table[4].level = FINISHED_60;
    // Copies three characters without a terminator; the zero already in the fourth byte ends the
    // name.
    std::memcpy(score_table[4].name, "Zq!", 3);
    ScoreEntry expect[10];
    std::memcpy(expect, score_table, sizeof expect);
    save_score_table();
    EXPECT_EQ(0, std::memcmp(expect, score_table, sizeof expect));   // memory not left scrambled
    // Wipes the memory so that the match below can come from the file alone.
    set_default_score_table();
    load_settings_and_scores();
    EXPECT_EQ(0, std::memcmp(expect, score_table, sizeof expect));
    EXPECT_EQ(levels_unlocked, 80u);
}

// Missing bytes count as zero stored bytes and are unscrambled with the rest.
TEST_F(ScoreFile, ShortFileKeepsWhatIsThere) {
    set_default_score_table();
    std::vector<uint8_t> stored(120);
    std::memcpy(stored.data(), score_table, 120);
    scramble_score_bytes(stored.data(), stored.size());
    // An entry takes 12 bytes: 24 keeps two whole entries, and 61 cuts one byte into entry 5.
    for (size_t length : {size_t{0}, size_t{24}, size_t{61}}) {
        SCOPED_TRACE(length);
        write_bytes("Kolvane3000.hi", stored.data(), length);
        std::vector<uint8_t> padded(120, 0);
        std::memcpy(padded.data(), stored.data(), length);
        // Padding has to come before unscrambling. A value depends on its stored byte and the one
        // before it, so the first missing byte can come out nonzero.
        unscramble_score_bytes(padded.data(), padded.size());
        load_settings_and_scores();
        EXPECT_EQ(0, std::memcmp(score_table, padded.data(), 120));
        if (length >= 24) {
            // Entry 1 fills bytes 12 to 23, so it survives from a length of 24 on.
            EXPECT_EQ(score_table[1].score, 100000000u);
        }
        EXPECT_EQ(read_bytes("Kolvane3000.hi").size(), length);   // reading never rewrites it
    }
}

TEST_F(ScoreFile, DirectoryInTheWayUsesTheFallback) {
    // A directory holding the file's name blocks both reading and writing there, which sends the
    // first defaults to the per-user directory.
    ASSERT_EQ(mkdir("Kolvane3000.hi", 0755), 0);
    load_settings_and_scores();
    EXPECT_EQ(read_bytes(fallback("Kolvane3000.hi")).size(), 120u);
    score_table[0].level = FINISHED_40;
    save_score_table();
    // Both the unlock count and the table are reset, so the 60 below must be derived from the
    // fallback file.
    levels_unlocked = 40;
    set_default_score_table();
    load_settings_and_scores();
    EXPECT_EQ(score_table[0].level, FINISHED_40);
    EXPECT_EQ(levels_unlocked, 60u);
    EXPECT_TRUE(is_directory("Kolvane3000.hi"));
}

TEST_F(ScoreFile, NowhereToWriteKeepsTheTableInMemory) {
    ASSERT_EQ(mkdir("Kolvane3000.hi", 0755), 0);
    // A plain file where the per-user directory belongs blocks the second place too.
    write_bytes(data_home, "x", 1);
    load_settings_and_scores();
    EXPECT_EQ(score_table[9].score, 1000000u);
    score_table[9].score = 1234;
    save_score_table();
    // The failed save must leave the table in memory changed as the player left it, and not
    // scrambled.
    EXPECT_EQ(score_table[9].score, 1234u);
}

}  // namespace
