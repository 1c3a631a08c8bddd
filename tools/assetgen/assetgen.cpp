// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/assetgen.cpp: the generator's driver: pictures and audio side by side.
#include "assetgen/assetgen.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

bool make_directory_tree(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

int run_assetgen(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: assetgen <Data directory>\n");
        return 2;
    }
    const std::string data_dir = argv[1];
    if (!make_directory_tree(data_dir)) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", data_dir.c_str());
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    bool pictures_ok = false;
    // Pictures and audio share nothing, so the two halves run on the two cores.
    std::thread pictures([&] { pictures_ok = generate_pictures(data_dir); });
    bool audio_ok = generate_audio(data_dir);
    pictures.join();
    // The desktop's icons travel in Data/ from the generator to the installer; the game
    // never reads them.
    pictures_ok = generate_icons(data_dir + "/icons") && pictures_ok;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %s in %.1f s\n", (pictures_ok && audio_ok) ? "done" : "FAILED", seconds);
    return (pictures_ok && audio_ok) ? 0 : 1;
}
