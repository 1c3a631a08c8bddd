// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes read_jpeg with arbitrary file contents: a broken picture returns nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/textures.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/k3fuzz-jpeg-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    path = std::string(dir) + "/picture.jpg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    uint32_t width = 0, height = 0;
    uint8_t* pixels = read_jpeg(path.c_str(), width, height);
    if (pixels) {
        // Touch the last byte: the buffer must hold width x height x 3.
        volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 3 - 1];
        (void)last;
        std::free(pixels);
    }
    return 0;
}
