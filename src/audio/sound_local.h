// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/sound_local.h: what the files of the sound layer share (and its tests use):
// the ID3v2 frame store read from a stream's file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct TagFrame {
    char name[4];
    int32_t offset;     // into TagStore::content
    int32_t length;     // bytes of frame content
};

// The frames of one ID3v2.3 or 2.4 tag, their contents already freed of unsynchronisation
// and of the optional grouping byte and data-length field.
struct TagStore {
    std::vector<uint8_t> content;
    std::vector<TagFrame> frames;
};

// Parses a tag that starts at data[0]; size is what the caller has of the file. Frames that
// reach past the tag or the data, compressed or encrypted frames and everything after a
// damaged frame header are left out. Returns false when there is no usable tag at all.
bool parse_id3v2_tag(const uint8_t* data, size_t size, TagStore& out);
// Reads the tag at the start of the file at path (bounded in size) and parses it.
bool read_id3v2_file(const char* path, TagStore& out);
// The first frame of that name, or null.
const TagFrame* find_tag_frame(const TagStore& tags, const char* name);

// How one output device's callbacks keep time, and whether its buffer is too short for this
// machine. Kept by the mixing thread (tests drive it with a clock of their own). A call that
// comes more than two periods after the one before is late: the server's buffer had to cover
// the wait. One that comes later than the server's whole buffer plus a period means the server
// ran dry: a break was heard. Either a dry call or LATE_CALLS_FOR_LARGER late calls within
// LATE_CALL_WINDOW_US ask for a larger buffer. The first calls fill the server's buffer and
// wait for its stream to start: not timed.
struct DeviceRhythm {
    static constexpr int64_t UNTIMED_CALLS = 64;
    static constexpr int32_t LATE_CALLS_FOR_LARGER = 3;
    static constexpr int64_t LATE_CALL_WINDOW_US = 10000000;

    int64_t period_us = 0;         // one callback's length
    int64_t covered_us = 0;        // what the server holds of ours, plus one period
    int64_t calls = 0;
    int64_t last_us = 0;
    int64_t late_calls = 0;
    int64_t dry_calls = 0;
    int64_t longest_gap_us = 0;
    int64_t recent_late_us[LATE_CALLS_FOR_LARGER] = {};   // times of the latest late calls
    bool wants_larger = false;

    DeviceRhythm() = default;
    DeviceRhythm(int32_t device_frames, int32_t server_ms, int32_t rate);
    // One callback that began at now_us; the gap since the one before (0 while untimed).
    int64_t note_call(int64_t now_us);
};

// The steps the output buffer grows by when the machine keeps the mixing thread from
// answering in time: what the sound server is asked to hold of ours, and the device's callback
// length. The layer starts at step 0 and never goes back down while it runs.
struct BufferStep {
    int32_t server_ms;
    int32_t device_frames;
};
constexpr int32_t BUFFER_STEP_COUNT = 4;
extern const BufferStep BUFFER_STEPS[BUFFER_STEP_COUNT];

// Re-opens the device at the given step at once, as a larger buffer does when the rhythm asks
// for one (the benchmark measures each step; tests check what survives the change). False when
// no device is open or the step does not exist.
bool sound_use_buffer_step(int32_t step);
