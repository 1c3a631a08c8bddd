// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the settings and score-table loaders with whatever bytes stand in the two files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/settings.h"

namespace {
std::string work_dir;

void write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/k3fuzz-settings-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0) std::abort();
    work_dir = dir;
    setenv("XDG_DATA_HOME", (work_dir + "/xdg").c_str(), 1);
    return 0;
}

// The first byte splits the input between the two files, so both loaders see short, long and
// garbage contents.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t split = size ? (data[0] * size) / 256 : 0;
    const uint8_t* rest = size ? data + 1 : data;
    const size_t rest_size = size ? size - 1 : 0;
    const size_t settings_size = split < rest_size ? split : rest_size;
    write_file("Kolvane3000.cfg", rest, settings_size);
    write_file("Kolvane3000.hi", rest + settings_size, rest_size - settings_size);
    load_settings_and_scores();
    if (levels_unlocked != 40 && levels_unlocked != 60 && levels_unlocked != 80) std::abort();
    save_score_table();
    save_settings();
    return 0;
}
