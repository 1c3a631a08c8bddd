// SPDX-License-Identifier: GPL-3.0-or-later
// bench/replay_figures.cpp: the replay of a 30-minute game: its file size and the time its
// verification takes (the --verify-replay work, from the file). The game is played through the
// frame driver's own call by the tests' scripted player, at 60 and at 144 pictures a second
// (six display calls a picture, about 67,000 renderer draws between them), and quit from the
// pause menu when the screen clock reaches 30 minutes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/common/scripted_player.h"
#include "base/platform.h"
#include "base/replay_file.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "bench.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "shell/replay_core.h"

namespace {

constexpr uint32_t GAME_MS = 30u * 60u * 1000u;

uint32_t clock_ms = 0;
uint32_t replay_clock() { return clock_ms; }
scripted::Pad pad;
void scripted_pad() { game_joystick(pad.buttons, pad.x, pad.y, 0); }
std::string recorded;
void keep(const std::string& file) { recorded = file; }

struct Game {
    std::string file;
    uint32_t minutes_tenths = 0;   // how long it lasted
    uint32_t level = 0;
    bool full_length = false;
};

// One 80-level game by a slowish player, quit at 30 minutes if it lasts that long.
Game play_game(double rate, uint64_t seed) {
    set_default_settings();
    level_count = 80;
    levels_unlocked = 80;
    joy_poll_steps = 0;
    std::memset(joy_hold, 0, sizeof joy_hold);
    pause_selection = 0;
    pad = scripted::Pad{};
    recorded.clear();
    recorded_game_sink = keep;
    start_recording_games();
    random_state = static_cast<uint32_t>(seed * 7919u + 1u);
    screen_state = SCREEN_PLAYING;
    new_game();
    clock_ms = 10000;
    restart_screen_clock();
    scripted::Pictures pictures{rate, scripted::Dice{seed + 3}};
    scripted::Player player(seed, 70);
    Game g;
    uint32_t lasted_ms = 0;
    while (screen_state == SCREEN_PLAYING || screen_state == SCREEN_PAUSED) {
        clock_ms = 10000 + pictures.next_ms();
        lasted_ms = screen_time;
        if (screen_time >= GAME_MS) {
            // The pause menu's " Quit", by keys.
            if (screen_state == SCREEN_PLAYING) game_keyboard(27, 0, 0);
            game_special(103, 0, 0);
            game_keyboard(13, 0, 0);
            g.full_length = true;
            break;
        }
        player.act(clock_ms, pad);
        update_screen_clock();
        run_game_call();
        pictures.draw();
    }
    g.minutes_tenths = lasted_ms / 6000u;
    g.level = level;
    g.file = recorded;
    recorded_game_sink = nullptr;
    game_start_observer = nullptr;
    game_end_observer = nullptr;
    replay_mode = REPLAY_OFF;
    return g;
}

}  // namespace

void bench_replay(const BenchOptions&) {
    std::printf("\n== Replays of 30-minute games (targets: file <= 256 KB, verified in <= 2 s) ==\n");
    uint32_t (*saved_clock)() = elapsed_time_source;
    void (*saved_poll)() = force_joystick_poll;
    void (*saved_hook)(int32_t) = load_level_image_hook;
    void (*saved_install)(int32_t) = install_screen_callbacks;
    const Settings saved_settings = settings;
    elapsed_time_source = replay_clock;
    force_joystick_poll = scripted_pad;
    load_level_image_hook = nullptr;
    install_screen_callbacks = nullptr;
    char path[] = "/tmp/k3benchreplayXXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);

    for (const double rate : {60.0, 144.0, 240.0}) {
        // The first of a few games that lasts the whole half hour.
        Game game;
        for (uint64_t seed = 1; seed <= 6 && !game.full_length; ++seed) {
            const Game g = play_game(rate, seed);
            if (g.full_length || g.minutes_tenths > game.minutes_tenths) game = g;
        }
        const int pictures = static_cast<int>(rate);
        if (game.file.empty() || fd < 0) {
            std::printf("%3d pictures a second: no recording\n", pictures);
            continue;
        }
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(game.file.data(), static_cast<std::streamsize>(game.file.size()));
        }
        static ReplayData data;
        std::string error;
        std::vector<double> walls, cpus;
        bool matched = true;
        for (int run = 0; run < BENCH_RUNS; ++run) {
            const double start = now_seconds();
            const double cpu_start = process_cpu_seconds();
            if (!load_replay_file(path, &data, &error) || !begin_replay(data, &error)) {
                std::printf("cannot verify: %s\n", error.c_str());
                matched = false;
                break;
            }
            while (run_replay_call() == REPLAY_GOING) {
            }
            matched = matched && replay_progress() == REPLAY_FINISHED;
            end_replay();
            walls.push_back(now_seconds() - start);
            cpus.push_back(process_cpu_seconds() - cpu_start);
        }
        const double wall = median_of(walls);
        const double cpu = median_of(cpus);
        std::printf("%3d pictures a second: a %.1f-minute game (%s, level %u), %zu bytes (%.1f KB), %u records, "
                    "%u steps; verified in %.2f s wall, %.2f s CPU (median of %d)%s\n",
                    pictures, game.minutes_tenths / 10.0, game.full_length ? "quit at 30 minutes" : "over sooner",
                    game.level, game.file.size(), game.file.size() / 1024.0, data.header.record_count,
                    data.header.total_steps, wall, cpu, BENCH_RUNS, matched ? "" : "  DOES NOT MATCH");
        // What the records carry: the core's draws (the renderers' distance), keys, pauses and
        // pad polls; a plain record is one byte.
        uint32_t with_seed = 0, with_keys = 0, with_state = 0, with_polls = 0, plain = 0;
        size_t pos = 0;
        static ReplayCall call;
        while (pos < data.header.stream_bytes &&
               decode_replay_call(data.stream, data.header.stream_bytes, &pos, &call)) {
            with_seed += (call.mask & CALL_SEED) ? 1 : 0;
            with_keys += (call.mask & CALL_FLAGS) ? 1 : 0;
            with_state += (call.mask & CALL_STATE) ? 1 : 0;
            with_polls += (call.mask & CALL_POLLS) ? 1 : 0;
            plain += call.mask == 0 ? 1 : 0;
        }
        std::printf("    records: %u with the core's draws, %u with keys, %u with a pause change, %u with pad "
                    "polls, %u plain\n",
                    with_seed, with_keys, with_state, with_polls, plain);
        const std::string name = "_30_min_" + std::to_string(pictures) + "_pictures";
        // A game that ended sooner is scaled to the half hour.
        const double scale = game.full_length ? 1.0 : 300.0 / std::max(1u, game.minutes_tenths);
        bench_figure("replay_bytes" + name, static_cast<double>(game.file.size()) * scale, "B", 256.0 * 1024.0,
                     Goal::AT_MOST);
        bench_figure("replay_verify_s" + name, wall * scale, "s", 2.0, Goal::AT_MOST);
        bench_figure("replay_verify_cpu_s" + name, cpu * scale, "s");
    }
    std::remove(path);
    settings = saved_settings;
    elapsed_time_source = saved_clock;
    force_joystick_poll = saved_poll;
    load_level_image_hook = saved_hook;
    install_screen_callbacks = saved_install;
    screen_state = SCREEN_MENU;
}
