// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/replay_file.h: the replay file: its header, the compact stream of the game core's
// inputs, the hashes of the game state, the checksum, and the loader that refuses bad files.
// The layout is described in docs/replay-format.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t REPLAY_FORMAT_VERSION = 1;
constexpr size_t REPLAY_HEADER_BYTES = 80;
constexpr size_t REPLAY_HASH_BYTES = 12;            // step index (4) + hash (8)
constexpr size_t REPLAY_CHECKSUM_BYTES = 8;
constexpr uint32_t REPLAY_MAX_HASHES = 128;         // one per level change (at most 79) and the end
constexpr size_t REPLAY_MAX_STREAM = 8u << 20;      // the recorder's fixed buffer
constexpr size_t REPLAY_MAX_FILE =
    REPLAY_HEADER_BYTES + REPLAY_MAX_HASHES * REPLAY_HASH_BYTES + REPLAY_MAX_STREAM + REPLAY_CHECKSUM_BYTES;

// Screen states as the stream stores them.
constexpr uint8_t STREAM_PLAYING = 0;
constexpr uint8_t STREAM_PAUSED = 1;
constexpr uint8_t STREAM_LEFT = 2;                  // the game screen was left (quit or game over)

// Fields of an extended call record (the byte 0x80 | mask).
constexpr uint8_t CALL_SEED = 1;      // varint: generator draws since the core's last draw
constexpr uint8_t CALL_FLAGS = 2;     // u8: the action flags set by keys before the call
constexpr uint8_t CALL_STATE = 4;     // u8: the screen state, changed between calls
constexpr uint8_t CALL_POLLS = 8;     // varint count, then per poll: varint step delta, flags, state
constexpr uint8_t CALL_MASK_ALL = 15;
constexpr uint32_t REPLAY_MAX_POLLS = 64;   // pad polls with an effect in one record

struct ReplayHeader {
    uint32_t format_version;
    uint64_t rules_identity;
    uint32_t rules_version;
    uint32_t level_count;         // 40, 60 or 80
    int32_t music_choice;
    uint8_t piller;               // the character set
    uint32_t start_random;        // the generator before the game's first deal
    uint32_t start_poll_steps;    // the frame driver's pad poll counter at the start, 0..35
    uint32_t total_steps;
    uint32_t record_count;
    uint32_t hash_count;
    uint32_t stream_bytes;
    uint32_t final_score;
    uint32_t final_lines;
    uint32_t final_level;
    uint64_t final_hash;
};

struct ReplayPoll {
    uint32_t offset;              // steps from the record's first step
    uint8_t flags;
    uint8_t state;
};

// One display call (or several merged ones) of the game core.
struct ReplayCall {
    uint32_t steps;
    uint8_t mask;
    uint64_t seed_distance;
    uint8_t flags;
    uint8_t state;
    uint32_t poll_count;
    ReplayPoll polls[REPLAY_MAX_POLLS];
};

// Appends one record; returns the bytes written, 0 when `room` is too small.
size_t encode_replay_call(const ReplayCall& call, uint8_t* out, size_t room);
// Reads one record at `*pos`; false (with `*pos` unchanged) for a malformed or cut-off one.
bool decode_replay_call(const uint8_t* data, size_t size, size_t* pos, ReplayCall* call);

// A loaded replay: the header, the hashes and the stream, pointing into `bytes`.
struct ReplayData {
    ReplayHeader header{};
    const uint8_t* hashes = nullptr;   // header.hash_count entries of REPLAY_HASH_BYTES
    const uint8_t* stream = nullptr;
    std::string bytes;                 // the whole file
    uint32_t hash_step(uint32_t i) const;
    uint64_t hash_value(uint32_t i) const;
};

// Builds a file image from its parts (fills the checksum).
std::string build_replay_file(const ReplayHeader& header, const uint8_t* hashes, const uint8_t* stream);

// Checks a file image: sizes, magic, version, checksum, counts, and that every record of the
// stream decodes with the stated steps. On failure `error` says what is wrong, for a player.
bool parse_replay(const std::string& bytes, ReplayData* out, std::string* error);
// Reads and parses a file (a regular file of at most REPLAY_MAX_FILE bytes).
bool load_replay_file(const std::string& path, ReplayData* out, std::string* error);

// FNV-1a, 64 bits: the checksum, the state hashes and the rules' identity.
uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = 1469598103934665603ull);

// The shared generator's distance: how many draws lead from state `from` to state `to` (every
// state is on the one cycle of 2^32), and the state `count` draws after `from`.
uint32_t random_distance(uint32_t from, uint32_t to);
uint32_t random_advance(uint32_t from, uint64_t count);
