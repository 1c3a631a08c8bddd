// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the ID3v2 tag parser: a damaged tag gives no frame, never a read past the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/sound_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so any read past it is caught.
    std::vector<uint8_t> copy(data, data + size);
    TagStore tags;
    if (parse_id3v2_tag(copy.data(), copy.size(), tags)) {
        for (const TagFrame& frame : tags.frames) {
            if (frame.offset < 0 || frame.length < 0 ||
                static_cast<size_t>(frame.offset) + static_cast<size_t>(frame.length) > tags.content.size())
                std::abort();
        }
        find_tag_frame(tags, "TIT2");
        find_tag_frame(tags, "COMM");
    }
    return 0;
}
