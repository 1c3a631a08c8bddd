// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the replay loader: whatever bytes stand in a replay file must be refused with a
// message or accepted with a stream whose every record decodes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static ReplayData replay;
    std::string error;
    if (!parse_replay(bytes, &replay, &error)) {
        if (error.empty()) std::abort();   // every refusal says why
        return 0;
    }
    // An accepted file: its records decode to the stated steps, as the player will read them.
    size_t pos = 0;
    uint64_t steps = 0;
    static ReplayCall call;
    while (pos < replay.header.stream_bytes) {
        if (!decode_replay_call(replay.stream, replay.header.stream_bytes, &pos, &call)) std::abort();
        steps += call.steps;
    }
    if (steps != replay.header.total_steps) std::abort();
    for (uint32_t i = 0; i < replay.header.hash_count; ++i) (void)replay.hash_value(i);
    return 0;
}
