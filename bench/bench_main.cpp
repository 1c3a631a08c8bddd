// SPDX-License-Identifier: GPL-3.0-or-later
// bench/bench_main.cpp: the benchmark program. Works from the directory given on the command
// line, else from its own directory, where the build puts Data/. Run it under
//   xvfb-run -a -s "-screen 0 1024x768x24" ./k3_bench [DATA_DIR] [options]
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/game_audio.h"
#include "bench.h"
#include "base/settings.h"
#include "base/platform.h"

// Takes the list by value, so the caller's order survives. nth_element puts the upper middle value
// in its sorted place with nothing larger before it, which spares a full sort. For 4, 1, 3, 2 the
// middle index is 2 and the value there is 3.
double median_of(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) return upper;
    // With an even count the lower middle value is the largest of the front part, whose own order
    // is unspecified. In the example that is 2, so the median is 2.5.
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return 0.5 * (lower + upper);
}

namespace {

// One stated figure, held until the end of the run. With Goal::NONE the target means nothing and
// is not printed.
struct Figure {
    std::string name;
    double value;
    std::string unit;
    double target;
    Goal goal;
};
std::vector<Figure> figures;   // in the order the sections state them

// Writes five tab-separated columns for each figure, whatever its goal, so a script can split
// every line the same way.
void print_figures(FILE* out) {
    for (const Figure& f : figures) {
        if (f.goal == Goal::NONE) {
            std::fprintf(out, "%s\t%.6g\t%s\t-\t-\n", f.name.c_str(), f.value, f.unit.c_str());
            continue;
        }
        // A value equal to its target is met either way: with AT_MOST and 20, 20.0 is met and 20.1
        // is over.
        const bool met = f.goal == Goal::AT_MOST ? f.value <= f.target : f.value >= f.target;
        std::fprintf(out, "%s\t%.6g\t%s\t%.6g\t%s\n", f.name.c_str(), f.value, f.unit.c_str(), f.target,
                     met ? "met" : "over");
    }
}

}  // namespace

// Only stores the figure. The sections call it in this process, not in a forked child, whose copy
// of the list would be lost with it.
void bench_figure(const std::string& name, double value, const char* unit, double target, Goal goal) {
    figures.push_back(Figure{name, value, unit, target, goal});
}

namespace {

void usage() {
    std::printf(
        "usage: k3_bench [DATA_DIR] [--only=LIST] [--frames=N] [--steps=N] [--game-seconds=N]\n"
        "                [--ms-per-display=N] [--quick] [--tsv]\n"
        "  DATA_DIR           the directory holding Data/ (default: the program's own directory)\n"
        "  --only=LIST        any of steps,replay,mixer,latency,pictures,heap,startup,assetgen,\n"
        "                     floor (the playing screen's whole-window passes; with pictures too),\n"
        "                     or menus (the intro, menu and score-table pictures alone),\n"
        "                     comma separated\n"
        "  --frames=N         complete pictures per run and screen (default 10)\n"
        "  --steps=N          game steps per run of ordinary play (default 200000)\n"
        "  --game-seconds=N   length of the scripted game (default 300)\n"
        "  --ms-per-display=N play time per display call in the scripted game (default 16)\n"
        "  --quick            fewer pictures and steps, a one-minute game, no asset generator\n"
        "  --tsv              the report on stderr; on stdout one line per figure:\n"
        "                     figure, value, unit, target, met or over (tab-separated)\n"
        "Run it under xvfb-run -a -s \"-screen 0 1024x768x24\".\n");
}

// Asks the kernel for the running program's path, so the result depends neither on the working
// directory nor on how the program was called. readlink adds no terminator, hence the byte kept
// free for it.
std::string own_directory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

// Words are applied from left to right and a later one overrides an earlier one: --quick switches
// the asset generator off, but --only=assetgen after it switches it on again. Returns false for an
// unknown option, which main turns into exit code 2.
bool parse(int argc, char** argv, BenchOptions& options) {
    options.program_dir = own_directory();
    options.data_dir = options.program_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // The number after the prefix. Text that is no number gives 0, which the lower limits
        // below raise to a usable count, so --steps=abc runs 1000 steps.
        auto value = [&](const char* prefix) { return std::atoi(word.c_str() + std::strlen(prefix)); };
        if (word == "--help" || word == "-h") {
            usage();
            std::exit(0);
        } else if (word == "--quick") {
            options.picture_frames = 6;
            options.step_count = 50000;
            options.game_seconds = 60;
            options.run_assetgen = false;
        } else if (word == "--tsv") {
            options.tsv = true;
        } else if (word.rfind("--only=", 0) == 0) {
            // Commas at both ends let each name be sought with its separators, so only whole names
            // match: ",steps,mixer," contains ",steps," but not ",step,".
            const std::string list = "," + word.substr(7) + ",";
            auto has = [&](const char* name) { return list.find(std::string(",") + name + ",") != std::string::npos; };
            options.run_steps = has("steps");
            options.run_replay = has("replay");
            options.run_mixer = has("mixer");
            options.run_latency = has("latency");
            // "menus" alone sets both run_pictures and front_end_only. Given together with
            // "pictures" it narrows nothing, and the full set runs.
            options.run_pictures = has("pictures") || has("menus");
            options.front_end_only = has("menus") && !has("pictures");
            options.run_heap = has("heap");
            options.run_floor = has("floor") || has("pictures");
            options.run_startup = has("startup");
            options.run_assetgen = has("assetgen");
        } else if (word.rfind("--frames=", 0) == 0) {
            options.picture_frames = std::max(1, value("--frames="));
        } else if (word.rfind("--steps=", 0) == 0) {
            options.step_count = std::max(1000, value("--steps="));
        } else if (word.rfind("--game-seconds=", 0) == 0) {
            options.game_seconds = std::max(1, value("--game-seconds="));
        } else if (word.rfind("--ms-per-display=", 0) == 0) {
            options.ms_per_display = std::max(1, value("--ms-per-display="));
        } else if (word.rfind("--", 0) == 0) {
            std::fprintf(stderr, "k3_bench: unknown option %s\n", word.c_str());
            usage();
            return false;
        } else {
            options.data_dir = word;
        }
    }
    return true;
}

void print_header(const BenchOptions& options) {
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    char load[128] = "unknown";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        // A failed read may leave the buffer undefined, so the fallback text is put back.
        if (!std::fgets(load, sizeof load, f)) std::strcpy(load, "unknown");
        std::fclose(f);
        // Cuts the newline. Without one, strcspn gives the length and the terminator is merely
        // written again.
        load[std::strcspn(load, "\n")] = '\0';
    }
    std::printf("kolvane 3000 benchmark, %s\n", when);
    std::printf("machine: %ld cores online; load average (1, 5, 15 min): %s\n", sysconf(_SC_NPROCESSORS_ONLN), load);
    std::printf("data: %s/Data; every figure is the median of %d runs\n", options.data_dir.c_str(), BENCH_RUNS);
}

// Read afresh after each section, so that load which arose during the run shows beside the figures
// it may have affected.
void print_load() {
    char load[128] = "unknown";
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, f)) std::strcpy(load, "unknown");
        std::fclose(f);
        load[std::strcspn(load, "\n")] = '\0';
    }
    std::printf("  (load average now: %s)\n", load);
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    if (!parse(argc, argv, options)) return 2;
    // The test path is relative, so it holds only once chdir has succeeded; the order of the two
    // conditions matters.
    if (chdir(options.data_dir.c_str()) != 0 || !std::filesystem::is_directory("Data/GFX")) {
        std::fprintf(stderr, "k3_bench: no Data/GFX in %s\n", options.data_dir.c_str());
        return 1;
    }
    // A relative DATA_DIR would no longer resolve from the new working directory, so the absolute
    // path replaces it before any section sees it.
    options.data_dir = std::filesystem::current_path().string();
    // With --tsv the sections keep printing their report, which goes to stderr; the figures
    // leave through the original stdout at the end.
    FILE* figure_out = stdout;
    if (options.tsv) {
        // Flushed before the descriptors change, so that text already buffered still goes to the
        // old stdout. The duplicate must also be made before dup2 replaces descriptor 1. If it
        // fails, figure_out is null and the figures are left out at the end.
        std::fflush(stdout);
        const int kept = dup(STDOUT_FILENO);
        figure_out = kept >= 0 ? fdopen(kept, "w") : nullptr;
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    // A pipe or file would otherwise get the report in large blocks; by the line, it keeps its
    // place among messages written to stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    print_header(options);

    // The game's own start-up, minus the files it would write: default settings and table, a
    // 1024 x 768 window, the sound layer without a device (the benchmark pulls the frames).
    message_boxes_enabled = false;
    set_default_settings();
    set_default_score_table();
    derive_levels_unlocked();
    // Set after the defaults, so that these values are the ones that stand.
    settings.fullscreen = 0;
    settings.window_width = 1024;
    settings.window_height = 768;
    fill_music_playlist();
    audio_use_device = false;
    start_audio();

    if (options.run_steps) {
        bench_game_steps(options);
        print_load();
    }
    if (options.run_replay) {
        bench_replay(options);
        print_load();
    }
    if (options.run_mixer) {
        bench_mixer(options);
        print_load();
    }
    // Has to come before bench_open_graphics: this section forks a child that measures, and the
    // child must not inherit a window. The child closes the sound layer in its own copy of the
    // process, so the one started above remains for later sections.
    if (options.run_latency) {
        bench_audio_latency(options);
        print_load();
    }
    // The window is opened once, and only if one of these sections was chosen. Failing to open it
    // skips them alone; start-up and asset generator still run.
    if (options.run_pictures || options.run_heap || options.run_floor) {
        if (!bench_open_graphics()) {
            std::printf("\nno window: pictures and heap counts skipped\n");
        } else {
            if (options.run_pictures) {
                bench_pictures(options);
                print_load();
                bench_frontend_floor(options);
                print_load();
            }
            if (options.run_pictures && !options.front_end_only) {
                bench_cube_paths(options);
                print_load();
            }
            if (options.run_floor) {
                bench_play_floor(options);
                print_load();
            }
            if (options.run_heap) {
                bench_scripted_game(options);
                print_load();
            }
        }
    }
    if (options.run_startup) {
        bench_startup(options);
        print_load();
    }
    if (options.run_assetgen) {
        bench_assetgen(options);
        print_load();
    }
    // _Exit flushes no streams, so both outputs are flushed by hand. It also runs no static
    // destructors or atexit handlers.
    std::fflush(stdout);
    if (options.tsv && figure_out) {
        print_figures(figure_out);
        std::fflush(figure_out);
    }
    // Leave at once: the GLUT window and the sound layer need no orderly close for a measurement.
    std::_Exit(0);
}
