// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/audio_assets.cpp: writes Data/MP3 and Data/Samples. Every file is one job with
// its own inputs, so the workers may take them in any order and the bytes stay the same.
#include "assetgen/audio_assets.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "assetgen/assetgen.h"
#include "assetgen/mp3_writer.h"
#include "assetgen/music_tracks.h"

namespace {

struct Job {
    std::function<bool()> run;
};

bool write_track(const std::string& data_dir, int index, int max_bars) {
    const TrackPlan& plan = track_plan(index);
    Pcm loop = render_track(index, max_bars);
    TrackTags tags = track_tags(plan);
    return write_mp3_file(data_dir + "/MP3/" + plan.file_stem + ".mp3", loop, TRACK_KBPS, &tags);
}

bool write_sample(const std::string& data_dir, int set, const std::string& name) {
    size_t slash = name.rfind('/');
    std::string stem = name.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.size() - 4);    // ".mp3"
    Pcm sound = render_sample(set, stem);
    if (sound.empty()) {
        std::fprintf(stderr, "assetgen: no sound for %s\n", name.c_str());
        return false;
    }
    return write_mp3_file(data_dir + "/Samples/" + name, sound, SAMPLE_KBPS, nullptr);
}

}  // namespace

bool generate_audio_with(const std::string& data_dir, const AudioOptions& options) {
    // Every note is a fresh buffer of a few hundred kilobytes; keep freed memory in the heap
    // instead of handing it back to the system and faulting it in again for the next note.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    std::vector<int> tracks = options.tracks;
    if (tracks.empty())
        for (int i = 0; i < TRACK_COUNT; ++i) tracks.push_back(i);
    std::vector<int> sets = options.sets;
    if (sets.empty())
        for (int i = 0; i <= SAMPLE_SET_COUNT; ++i) sets.push_back(i);

    if (!make_directory_tree(data_dir + "/MP3") || !make_directory_tree(data_dir + "/Samples/0")) {
        std::fprintf(stderr, "assetgen: cannot create the audio directories under %s\n", data_dir.c_str());
        return false;
    }
    std::vector<Job> jobs;
    // The tracks are the long jobs: they go first so the workers finish together.
    const int max_bars = options.max_bars;
    for (int t : tracks) {
        if (t < 0 || t >= TRACK_COUNT) continue;
        jobs.push_back({[data_dir, t, max_bars] { return write_track(data_dir, t, max_bars); }});
    }
    for (int s : sets) {
        if (s < 0 || s > SAMPLE_SET_COUNT) continue;
        if (s > 0 && !make_directory_tree(data_dir + "/Samples/" + std::to_string(s))) {
            std::fprintf(stderr, "assetgen: cannot create %s/Samples/%d\n", data_dir.c_str(), s);
            return false;
        }
        for (const std::string& name : sample_file_names(s))
            jobs.push_back({[data_dir, s, name] { return write_sample(data_dir, s, name); }});
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        for (size_t j = next++; j < jobs.size(); j = next++)
            if (!jobs[j].run()) ok = false;
    };
    const int threads = std::max(1, options.threads);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& th : pool) th.join();
    return ok;
}

bool generate_audio(const std::string& data_dir) { return generate_audio_with(data_dir, AudioOptions{}); }
