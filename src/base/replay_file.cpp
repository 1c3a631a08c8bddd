// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/replay_file.cpp: encoding and checking of replay files (layout: docs/replay-format.md).
#include "base/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Packs a recorded game into one byte string and checks such a string before it is played. A file
// is a fixed header, a list of step and hash pairs, a stream of variable-length call records and a
// checksum over all that precedes it. encode_replay_call produces the records that
// build_replay_file wraps; load_replay_file reads a file and hands it to parse_replay, which
// decodes the whole stream once to prove it consistent. The two random_ functions convert between
// generator states and step counts, so a state can be expressed as a distance.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the replay header is read as little-endian");

namespace {

constexpr char MAGIC[4] = {'K', '3', 'R', 'P'};

// memcpy lets these four work at any address, aligned or not. They store the host's byte order,
// which the assertion above pins to little-endian.
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
uint32_t get32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint64_t get64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }

// Writes seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes
// 0xAC 0x02. Even 0 takes one byte, so a result of 0 can only mean that the room ran out.
size_t put_varint(uint64_t v, uint8_t* out, size_t room) {
    size_t n = 0;
    do {
        if (n >= room) return 0;
        uint8_t b = static_cast<uint8_t>(v & 0x7f);
        v >>= 7;
        if (v != 0) b |= 0x80;
        out[n++] = b;
    } while (v != 0);
    return n;
}

// At most `max_bytes` bytes; a longer or cut-off number is malformed.
bool get_varint(const uint8_t* data, size_t size, size_t* pos, uint64_t* v, int max_bytes) {
    uint64_t value = 0;
    for (int i = 0; i < max_bytes; ++i) {
        if (*pos >= size) return false;
        const uint8_t b = data[(*pos)++];
        value |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
        if ((b & 0x80) == 0) {
            *v = value;
            return true;
        }
    }
    return false;
}

// Five bytes carry up to 35 bits, so the value is read wide and anything above 32 bits is refused
// instead of being cut down.
bool get_varint32(const uint8_t* data, size_t size, size_t* pos, uint32_t* v) {
    uint64_t wide = 0;
    if (!get_varint(data, size, pos, &wide, 5) || wide > 0xffffffffull) return false;
    *v = static_cast<uint32_t>(wide);
    return true;
}

}  // namespace

// The starting hash is a parameter, so a result can be passed back in to continue over another
// block of data.
uint64_t fnv1a64(const void* data, size_t size, uint64_t hash) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// The generator has full period modulo 2^32 (odd increment, multiplier = 1 mod 4), so the
// distance is found bit by bit: the k-th bit of the distance decides the k-th bit of the state.
uint32_t random_distance(uint32_t from, uint32_t to) {
    uint32_t mult = 214013u;
    uint32_t inc = 2531011u;
    uint32_t bit = 1;
    uint32_t distance = 0;
    uint32_t state = from;
    while (state != to) {
        // Here mult and inc describe a jump of 2^k steps, where bit is 2^k. Such a jump flips bit
        // k and leaves the lower, already matching bits alone, so one pass over the bits is
        // enough. From 1 to 2745024 bit 0 differs, one step lands on the target, and the distance
        // is 1.
        if ((state & bit) != (to & bit)) {
            state = state * mult + inc;
            distance |= bit;
        }
        // Doubles the jump: applying s*m + c twice gives s*m*m + (m + 1)*c. inc has to be updated
        // first because it needs the old mult.
        inc = (mult + 1u) * inc;
        mult *= mult;
        bit <<= 1;
    }
    return distance;
}

uint32_t random_advance(uint32_t from, uint64_t count) {
    uint32_t mult = 214013u;
    uint32_t inc = 2531011u;
    uint32_t acc_mult = 1;
    uint32_t acc_inc = 0;
    count &= 0xffffffffull;   // the cycle is 2^32 long
    while (count != 0) {
        // Folds in the jumps named by the set bits of count: 5 is binary 101, so the 1-step and
        // 4-step jumps are combined. This takes at most 32 rounds however large the count is.
        if (count & 1u) {
            acc_mult *= mult;
            acc_inc = acc_inc * mult + inc;
        }
        inc = (mult + 1u) * inc;
        mult *= mult;
        count >>= 1;
    }
    return acc_mult * from + acc_inc;
}

// Returns the bytes written, or 0 when the record does not fit; out may then hold part of it. The
// optional fields follow in the fixed order seed, flags, state, polls, which decode_replay_call
// has to read in the same order.
size_t encode_replay_call(const ReplayCall& call, uint8_t* out, size_t room) {
    // A call with only a small step count is a single byte below 0x80. One of 130 steps with no
    // extras needs the long form: 0x80, 0x82, 0x01.
    if (call.mask == 0 && call.steps < 0x80) {
        if (room < 1) return 0;
        out[0] = static_cast<uint8_t>(call.steps);
        return 1;
    }
    size_t n = 0;
    if (room < 1) return 0;
    out[n++] = static_cast<uint8_t>(0x80 | call.mask);
    size_t k = put_varint(call.steps, out + n, room - n);
    if (k == 0) return 0;
    n += k;
    if (call.mask & CALL_SEED) {
        k = put_varint(call.seed_distance, out + n, room - n);
        if (k == 0) return 0;
        n += k;
    }
    if (call.mask & CALL_FLAGS) {
        if (n >= room) return 0;
        out[n++] = call.flags;
    }
    if (call.mask & CALL_STATE) {
        if (n >= room) return 0;
        out[n++] = call.state;
    }
    if (call.mask & CALL_POLLS) {
        k = put_varint(call.poll_count, out + n, room - n);
        if (k == 0) return 0;
        n += k;
        uint32_t previous = 0;
        for (uint32_t i = 0; i < call.poll_count; ++i) {
            // Offsets are stored as differences from the previous poll, the first from 0: polls at
            // 5 and 9 store 5 and 4. They have to be in ascending order, or the unsigned
            // subtraction wraps.
            k = put_varint(call.polls[i].offset - previous, out + n, room - n);
            // Reserves the two bytes written below as well, so they need no check of their own.
            if (k == 0 || n + k + 2 > room) return 0;
            n += k;
            out[n++] = call.polls[i].flags;
            out[n++] = call.polls[i].state;
            previous = call.polls[i].offset;
        }
    }
    return n;
}

// Moves *pos past the record only on success; after a failure it still marks the record's start,
// which parse_replay reports. The call itself may be partly overwritten by then.
bool decode_replay_call(const uint8_t* data, size_t size, size_t* pos, ReplayCall* call) {
    size_t p = *pos;
    if (p >= size) return false;
    const uint8_t op = data[p++];
    // The caller reuses one ReplayCall, so optional fields are reset here. The poll list is not
    // cleared; only its first poll_count entries belong to this record.
    call->mask = 0;
    call->seed_distance = 0;
    call->flags = 0;
    call->state = 0;
    call->poll_count = 0;
    if (op < 0x80) {
        call->steps = op;
        *pos = p;
        return true;
    }
    // The top bit is known to be set here, so this rejects an opcode with any bit outside the
    // known mask.
    if ((op & ~CALL_MASK_ALL) != 0x80) return false;
    call->mask = op & CALL_MASK_ALL;
    if (!get_varint32(data, size, &p, &call->steps)) return false;
    if (call->mask & CALL_SEED) {
        uint32_t d = 0;
        if (!get_varint32(data, size, &p, &d)) return false;
        call->seed_distance = d;
    }
    if (call->mask & CALL_FLAGS) {
        if (p >= size || data[p] > 0x3f) return false;
        call->flags = data[p++];
    }
    if (call->mask & CALL_STATE) {
        if (p >= size || data[p] > STREAM_LEFT) return false;
        call->state = data[p++];
    }
    if (call->mask & CALL_POLLS) {
        uint32_t count = 0;
        // The count is bounded before any entry of polls is written. A count of 0 is refused
        // because a record without polls leaves CALL_POLLS unset.
        if (!get_varint32(data, size, &p, &count) || count == 0 || count > REPLAY_MAX_POLLS) return false;
        uint32_t offset = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t delta = 0;
            if (!get_varint32(data, size, &p, &delta)) return false;
            if (i > 0 && delta == 0) return false;              // one event per poll
            // A poll has to fall below the call's step count, so a call of 0 steps cannot hold
            // one.
            if (delta > call->steps || offset + delta >= call->steps) return false;
            offset += delta;
            if (p + 2 > size || data[p] > 0x3f || data[p + 1] > STREAM_LEFT) return false;
            call->polls[i] = ReplayPoll{offset, data[p], data[p + 1]};
            p += 2;
        }
        call->poll_count = count;
    }
    *pos = p;
    return true;
}

// An entry is a 4-byte step followed by an 8-byte hash. Index i has to be below the header's
// hash_count.
uint32_t ReplayData::hash_step(uint32_t i) const { return get32(hashes + REPLAY_HASH_BYTES * i); }
uint64_t ReplayData::hash_value(uint32_t i) const { return get64(hashes + REPLAY_HASH_BYTES * i + 4); }

std::string build_replay_file(const ReplayHeader& h, const uint8_t* hashes, const uint8_t* stream) {
    const size_t hash_bytes = static_cast<size_t>(h.hash_count) * REPLAY_HASH_BYTES;
    // Filled with zeros so that header bytes not assigned below, such as 29 to 31, are the same in
    // every file and do not vary the checksum.
    std::string out(REPLAY_HEADER_BYTES + hash_bytes + h.stream_bytes + REPLAY_CHECKSUM_BYTES, '\0');
    auto* p = reinterpret_cast<uint8_t*>(&out[0]);
    std::memcpy(p, MAGIC, 4);
    put32(p + 4, h.format_version);
    put64(p + 8, h.rules_identity);
    put32(p + 16, h.rules_version);
    put32(p + 20, h.level_count);
    put32(p + 24, static_cast<uint32_t>(h.music_choice));
    p[28] = h.piller;
    put32(p + 32, h.start_random);
    put32(p + 36, h.start_poll_steps);
    put32(p + 40, h.total_steps);
    put32(p + 44, h.record_count);
    put32(p + 48, h.hash_count);
    put32(p + 52, h.stream_bytes);
    put32(p + 56, h.final_score);
    put32(p + 60, h.final_lines);
    put32(p + 64, h.final_level);
    put64(p + 68, h.final_hash);
    if (hash_bytes) std::memcpy(p + REPLAY_HEADER_BYTES, hashes, hash_bytes);
    if (h.stream_bytes) std::memcpy(p + REPLAY_HEADER_BYTES + hash_bytes, stream, h.stream_bytes);
    // The checksum comes last, once every byte it covers is in place.
    const size_t body = out.size() - REPLAY_CHECKSUM_BYTES;
    put64(p + body, fnv1a64(p, body));
    return out;
}

// Checks run from cheap and general to detailed, and each failure sets *error. *out is written
// only after all of them pass, so a failed parse leaves it as it was.
bool parse_replay(const std::string& bytes, ReplayData* out, std::string* error) {
    const size_t size = bytes.size();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // With this much present, the fixed header offsets and the checksum can be read without
    // further length checks.
    if (size < REPLAY_HEADER_BYTES + REPLAY_CHECKSUM_BYTES) {
        *error = "the file is too short to be a replay (cut off?)";
        return false;
    }
    if (std::memcmp(p, MAGIC, 4) != 0) {
        *error = "the file is not a kolvane 3000 replay";
        return false;
    }
    ReplayHeader h{};
    h.format_version = get32(p + 4);
    // Tested before the checksum, so a file of another format version is reported as such and not
    // as damaged.
    if (h.format_version != REPLAY_FORMAT_VERSION) {
        *error = "the replay is of format version " + std::to_string(h.format_version) +
                 "; this build reads version " + std::to_string(REPLAY_FORMAT_VERSION);
        return false;
    }
    if (size > REPLAY_MAX_FILE) {
        *error = "the file is larger than any replay can be";
        return false;
    }
    const size_t body = size - REPLAY_CHECKSUM_BYTES;
    if (fnv1a64(p, body) != get64(p + body)) {
        *error = "the replay is damaged (its checksum does not match)";
        return false;
    }
    h.rules_identity = get64(p + 8);
    h.rules_version = get32(p + 16);
    h.level_count = get32(p + 20);
    h.music_choice = static_cast<int32_t>(get32(p + 24));
    h.piller = p[28];
    h.start_random = get32(p + 32);
    h.start_poll_steps = get32(p + 36);
    h.total_steps = get32(p + 40);
    h.record_count = get32(p + 44);
    h.hash_count = get32(p + 48);
    h.stream_bytes = get32(p + 52);
    h.final_score = get32(p + 56);
    h.final_lines = get32(p + 60);
    h.final_level = get32(p + 64);
    h.final_hash = get64(p + 68);
    if ((h.level_count != 40 && h.level_count != 60 && h.level_count != 80) || h.piller > 1 ||
        h.start_poll_steps > 35 || h.music_choice < 0 || h.music_choice > 255) {
        *error = "the replay's header holds values no game has";
        return false;
    }
    // The parts have to fill the body exactly, with no bytes left over. This has to hold before
    // the hash and stream pointers below are used.
    if (h.hash_count > REPLAY_MAX_HASHES || h.stream_bytes > REPLAY_MAX_STREAM ||
        REPLAY_HEADER_BYTES + static_cast<size_t>(h.hash_count) * REPLAY_HASH_BYTES + h.stream_bytes != body) {
        *error = "the replay's counts do not fit its size";
        return false;
    }
    const uint8_t* hashes = p + REPLAY_HEADER_BYTES;
    const uint8_t* stream = hashes + static_cast<size_t>(h.hash_count) * REPLAY_HASH_BYTES;
    uint32_t previous_step = 0;
    for (uint32_t i = 0; i < h.hash_count; ++i) {
        const uint32_t step = get32(hashes + REPLAY_HASH_BYTES * i);
        // Two hashes may share a step, but none may lie at or past the end of the game; with
        // total_steps 0 the list has to be empty.
        if (step < previous_step || step >= h.total_steps) {
            *error = "the replay's hash list is out of order";
            return false;
        }
        previous_step = step;
    }
    // Every record must decode, and the steps must add up: the player then trusts the stream.
    size_t pos = 0;
    // Kept in 64 bits so that the sum of 32-bit step counts cannot wrap round to a matching total.
    uint64_t steps = 0;
    uint32_t records = 0;
    static ReplayCall call;   // large (its poll list); one at a time, on the main thread
    while (pos < h.stream_bytes) {
        if (!decode_replay_call(stream, h.stream_bytes, &pos, &call)) {
            *error = "the replay's input stream is damaged at byte " + std::to_string(pos);
            return false;
        }
        steps += call.steps;
        ++records;
        // Once over the total the outcome is settled, so decoding stops and the comparison below
        // reports the mismatch.
        if (steps > h.total_steps) break;
    }
    if (records != h.record_count || steps != h.total_steps) {
        *error = "the replay's input stream does not match its counts";
        return false;
    }
    out->header = h;
    out->bytes = bytes;
    // The pointers are taken from the copy in out->bytes, not from the argument, which may be gone
    // after the return. They hold only while that string is left unchanged.
    const auto* q = reinterpret_cast<const uint8_t*>(out->bytes.data());
    out->hashes = q + REPLAY_HEADER_BYTES;
    out->stream = out->hashes + static_cast<size_t>(h.hash_count) * REPLAY_HASH_BYTES;
    return true;
}

bool load_replay_file(const std::string& path, ReplayData* out, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open it: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat info;
    // Asks about the open descriptor rather than the path, so the file checked is the one that is
    // read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = "it is not a regular file";
        return false;
    }
    // Checked before the buffer is sized from st_size, so an oversized file costs no memory.
    if (static_cast<uint64_t>(info.st_size) > REPLAY_MAX_FILE) {
        close(fd);
        *error = "the file is larger than any replay can be";
        return false;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
        // A read interrupted by a signal transferred nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved because close may overwrite it before the message is built.
            const int e = errno;
            close(fd);
            *error = "cannot read it: " + std::string(std::strerror(e));
            return false;
        }
        // The file ended sooner than its stated size. The buffer is cut to what arrived, and
        // parse_replay judges the shorter data.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(got);
    return parse_replay(bytes, out, error);
}
