// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/read_scores.cc: prints the score table and the settings as the game reads them at
// start-up, so the end-to-end tests can check what a run left on disk.
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "base/settings.h"

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) return 1;
    load_settings_and_scores();
    for (const ScoreEntry& e : score_table) {
        char name[4];
        for (int i = 0; i < 3; ++i) name[i] = std::isprint(static_cast<unsigned char>(e.name[i])) ? e.name[i] : '.';
        name[3] = '\0';
        std::printf("score %u level %d name %s\n", e.score, e.level, name);
    }
    std::printf("unlocked %u\n", levels_unlocked);
    std::printf("settings %d %d fullscreen %u music %u sfx %u\n", settings.window_width,
                settings.window_height, settings.fullscreen, settings.music_volume, settings.sfx_volume);
    return 0;
}
