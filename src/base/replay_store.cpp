// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/replay_store.cpp: the kept replay files beside the score file.
#include "base/replay_store.h"

#include <unistd.h>

#include <cstdio>

#include "base/files_local.h"
#include "base/replay_file.h"
#include "base/settings.h"

namespace {

// The directory prefix where the last game went ("" for the program's own).
std::string kept_prefix;
// Tells "no game kept yet" apart from an empty prefix, which is a real answer: the current
// directory.
bool kept_prefix_known = false;

std::string prefix_of_fallback() {
    // The one-letter name is cut off again, which leaves the directory with its separator, ready
    // to have a file name appended.
    const std::string path = fallback_path("x");
    return path.empty() ? std::string() : path.substr(0, path.size() - 1);
}

bool read_whole(const std::string& path, std::string* out) {
    ReplayData data;
    std::string error;
    // The loader checks the whole file, so a damaged replay counts as missing and `*out` stays as
    // it was.
    if (!load_replay_file(path, &data, &error)) return false;
    *out = data.bytes;
    return true;
}

}  // namespace

std::string replay_slot_name(int32_t slot) {
    if (slot == REPLAY_LAST) return "Kolvane3000-last.replay";
    char name[40];
    // Places count from 0 but names from 1: place 0 gives "-01" and place 9 gives "-10".
    std::snprintf(name, sizeof name, "Kolvane3000-%02d.replay", static_cast<int>(slot + 1));
    return name;
}

std::string find_replay_slot(int32_t slot) {
    const std::string name = replay_slot_name(slot);
    // Once a game has been kept, only its directory counts; a file of the same name in the other
    // one is not found.
    if (kept_prefix_known) {
        const std::string path = kept_prefix + name;
        return access(path.c_str(), R_OK) == 0 ? path : std::string();
    }
    if (access(name.c_str(), R_OK) == 0) return name;
    const std::string fallback = fallback_path(name.c_str());
    if (!fallback.empty() && access(fallback.c_str(), R_OK) == 0) return fallback;
    return std::string();
}

void keep_last_game(const std::string& file) {
    const std::string name = replay_slot_name(REPLAY_LAST);
    if (file.empty()) {
        const std::string old = find_replay_slot(REPLAY_LAST);
        if (!old.empty()) unlink(old.c_str());
        return;
    }
    if (write_file_replacing(name, file.data(), file.size())) {
        kept_prefix.clear();
        kept_prefix_known = true;
        return;
    }
    // If this write fails too, the prefix keeps its earlier value, so lookups go on as before.
    const std::string fallback = fallback_path(name.c_str());
    if (write_file_replacing(fallback, file.data(), file.size())) {
        kept_prefix = prefix_of_fallback();
        kept_prefix_known = true;
    }
}

void keep_replay_for_entry(int32_t place) {
    // Without a known prefix no game was kept in this run, so there is no directory in which to
    // move files.
    if (place < 0 || place >= SCORE_TABLE_SIZE || !kept_prefix_known) return;
    const auto path = [](int32_t slot) { return kept_prefix + replay_slot_name(slot); };
    // Downwards, so that no replay is overwritten before it moved; the tenth's is replaced.
    for (int32_t i = SCORE_TABLE_SIZE - 1; i > place; --i) {
        // For place 7 this moves 8 to 9, then 7 to 8. When a move fails, for instance because that
        // entry had no replay, the target is deleted, or it would stay beside an entry it does not
        // belong to.
        if (rename(path(i - 1).c_str(), path(i).c_str()) != 0) unlink(path(i).c_str());
    }
    std::string bytes;
    ReplayData data;
    std::string error;
    // The score comparison keeps a last game left from another play from being attached to this
    // entry.
    if (read_whole(path(REPLAY_LAST), &bytes) && parse_replay(bytes, &data, &error) &&
        data.header.final_score == score_table[place].score &&
        write_file_replacing(path(place), bytes.data(), bytes.size())) {
        return;
    }
    // Reached when the last game is unreadable, has another score or cannot be written. For place
    // 9 the loop above moves nothing, so the departed entry's replay is still here and goes now.
    unlink(path(place).c_str());
}
