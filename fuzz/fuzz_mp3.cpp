// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes loading a sample from an MP3 file: a broken file gives no sample, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/sound_layer.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/k3fuzz-mp3-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    path = std::string(dir) + "/sample.mp3";
    if (!sound_start(false)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int32_t sample = sound_load_sample(path.c_str());
    if (sample != 0) {
        // Play it through the mixer once, so decoded data is also read back.
        sound_play_sample(SOUND_ANY_CHANNEL, sample);
        int16_t out[2 * 1024];
        sound_mix_frames(out, 1024);
        sound_free_sample(sample);
    }
    const int32_t stream = sound_open_stream(path.c_str());
    if (stream != 0) {
        const uint8_t* frame = nullptr;
        int32_t length = 0;
        sound_find_tag_frame(stream, "TIT2", &frame, &length);
        sound_close_stream(stream);
    }
    return 0;
}
