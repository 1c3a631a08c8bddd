// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/e2e_status.cc: prints the observed program's published state (soak_status.h) as one
// line of name=value words, for the end-to-end tests' waits (tests/e2e/lib.sh reads them into
// shell variables and tests them with shell arithmetic).
//
// Usage: e2e_status STATUS_FILE
// Exits 1 with nothing printed while the file is missing or not yet whole (the program has not
// published), 2 on a usage error.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "soak_status.h"

namespace {

// A whole record: the writer makes the sequence odd while it writes.
bool read_whole(const SoakStatus* shared, SoakStatus& out) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t before = __atomic_load_n(&shared->sequence, __ATOMIC_ACQUIRE);
        if ((before & 1u) == 0) {
            std::memcpy(&out, shared, sizeof out);
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (__atomic_load_n(&shared->sequence, __ATOMIC_ACQUIRE) == before) return before != 0;
        }
        usleep(100);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_status STATUS_FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(SoakStatus))) {
        close(fd);
        return 1;
    }
    void* map = mmap(nullptr, sizeof(SoakStatus), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 1;
    SoakStatus s{};
    if (!read_whole(static_cast<const SoakStatus*>(map), s)) return 1;
    std::printf("pid=%" PRIu32 " pictures=%" PRIu64 " updates=%" PRIu64 " screen=%d menu_item=%d capturing=%d"
                " play_mode=%d pause_selection=%d end_fade=%d piece_row=%d piece_column=%d power_bar=%d"
                " name_entry=%d level=%" PRIu32 " games=%" PRIu64 " music_track=%d intro_phase=%" PRIu32
                " intro_counter=%" PRIu32 " keys=%" PRIu64 " window_width=%d window_height=%d"
                " music_volume=%" PRIu32 " sfx_volume=%" PRIu32 " fullscreen=%d score=%" PRIu32
                " popups_waiting=%" PRIu32 " pieces_locked=%" PRIu32 " name_length=%" PRIu32 " window_id=%" PRIu64 " replay_mode=%d replay_progress=%d window_status=%d"
                " sound_buffer_step=%d\n",
                s.pid, s.pictures, s.updates, s.screen, s.menu_item, s.capturing, s.play_mode,
                s.pause_selection, s.end_fade, s.piece_row, s.piece_column, s.power_bar, s.name_entry,
                s.level, s.games, s.music_track, s.intro_phase, s.intro_counter, s.keys, s.window_width,
                s.window_height, s.music_volume, s.sfx_volume, s.fullscreen, s.score, s.popups_waiting,
                s.pieces_locked, s.name_length, s.window_id, s.replay_mode, s.replay_progress, s.window_status,
                s.sound_buffer_step);
    return 0;
}
