// SPDX-License-Identifier: GPL-3.0-or-later
// bench/startup_time.cpp: the real program's start-up time to its first intro picture, and the
// asset generator's time. Both run as child processes in a temporary directory.
//
// The first picture is found through the X server's DAMAGE extension: the benchmark watches the
// root window for new top-level windows and asks to hear of any drawing into the program's
// window. The first drawing is the first buffer swap (the intro's first second is black, so the
// picture itself cannot be told from an empty window). The window's mapping, which happens at
// window creation, before audio and textures load, is reported beside it.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"

namespace {

namespace fs = std::filesystem;

// What we use of the DAMAGE client library, loaded at run time.
using DamageQuery = Bool (*)(Display*, int*, int*);
using DamageCreate = XID (*)(Display*, Drawable, int);
using DamageSubtract = void (*)(Display*, XID, XID, XID);
// Filled in by bench_startup, which must do so before the first timed start: the event loop calls
// it without a test.
DamageSubtract damage_subtract = nullptr;
// At this level the server sends an event when the damaged region goes from empty to non-empty,
// not for every drawing.
constexpr int DAMAGE_REPORT_NON_EMPTY = 3;
// An offset, added to the event base that the server assigned to the extension.
constexpr int DAMAGE_NOTIFY = 0;
// Has to match the client library's own event layout field for field, because a received XEvent is
// read through a cast to this type.
struct DamageNotifyEvent {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    XID damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};

// A negative time means not seen. The event loop runs on while first_picture is negative, and the
// caller takes it as a failed run.
struct StartTimes {
    double mapped = -1.0;        // seconds from the start of the process
    double first_picture = -1.0;
};

// Returns the child's process id, or -1 if the fork failed; the child itself never returns. The
// first word must be a path, as execv does not search PATH. The output file is emptied at each
// start, so it holds the last run only.
pid_t spawn(const std::vector<std::string>& words, const std::string& out_file) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    // Set after the fork, so it reaches the started program but not the benchmark itself.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    // execv wants pointers to non-const characters but does not write through them. The list must
    // end with a null pointer.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. A plain exit would flush the copy of the parent's output
    // buffers and print pending text twice.
    _exit(127);
}

// Asks the child to end, waits up to 200 times 10 ms, or 2 seconds, and then kills it. Both ways
// collect its status, so no zombie is left behind.
void end_child(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts the program once and follows X events from window creation through mapping to the first
// drawing, or for 30 seconds. If the program ends early, the times not reached stay negative.
StartTimes time_one_start(Display* display, DamageCreate damage_create, int damage_event, const std::string& program,
                          const std::string& log) {
    StartTimes times;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    // Throws away events left from an earlier run, which would otherwise be timed as this run's.
    XSync(display, True);
    // Taken before the fork, so process creation and loading are part of the measured time.
    const double start = now_seconds();
    const pid_t pid = spawn({program, "windowed"}, log);
    Window window = 0;
    const int fd = ConnectionNumber(display);
    while (now_seconds() - start < 30.0 && times.first_picture < 0.0) {
        if (XPending(display) == 0) {
            pollfd p{fd, POLLIN, 0};
            // Sleeps until the connection has data, but for 5 ms at most, so that a program that
            // has ended is noticed soon.
            poll(&p, 1, 5);
            // This waitpid has already collected the child, so end_child must not be called on
            // this path: the id may no longer be its own.
            if (waitpid(pid, nullptr, WNOHANG) == pid) return times;   // it ended by itself
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const double at = now_seconds() - start;
        // Only the first new top-level window is followed; later ones are ignored.
        if (event.type == CreateNotify && event.xcreatewindow.parent == root && window == 0) {
            window = event.xcreatewindow.window;
            damage_create(display, window, DAMAGE_REPORT_NON_EMPTY);
            // Pushes the request out and waits until the server has handled it, so that watching
            // starts as early as possible and the first drawing is not missed.
            XSync(display, False);
        } else if (event.type == MapNotify && event.xmap.window == window && times.mapped < 0.0) {
            times.mapped = at;
        } else if (event.type == damage_event + DAMAGE_NOTIFY) {
            const auto* damage = reinterpret_cast<const DamageNotifyEvent*>(&event);
            // Empties the region; without this the server would send no further event for it.
            damage_subtract(display, damage->damage, None, None);
            if (damage->drawable == window) times.first_picture = at;
        }
    }
    // Stops the root window's events before the child is ended, so its closing windows leave
    // nothing in the queue.
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    end_child(pid);
    return times;
}

}  // namespace

// Checks in turn for the program, the library and display, the extension and a temporary
// directory, and skips the benchmark with a message if one is missing. The medians cover only the
// runs that reached a picture.
void bench_startup(const BenchOptions& options) {
    std::printf("\n== Start-up of the real program to its first intro picture ==\n");
    const std::string program = options.program_dir + "/kolvane3000";
    if (!fs::exists(program)) {
        std::printf("  %s not built: skipped\n", program.c_str());
        return;
    }
    void* library = dlopen("libXdamage.so.1", RTLD_NOW);
    Display* display = XOpenDisplay(nullptr);
    if (library == nullptr || display == nullptr) {
        std::printf("  needs an X display with the DAMAGE extension (libXdamage.so.1): skipped\n");
        if (display) XCloseDisplay(display);
        return;
    }
    const auto query = reinterpret_cast<DamageQuery>(dlsym(library, "XDamageQueryExtension"));
    const auto create = reinterpret_cast<DamageCreate>(dlsym(library, "XDamageCreate"));
    damage_subtract = reinterpret_cast<DamageSubtract>(dlsym(library, "XDamageSubtract"));
    int event_base = 0, error_base = 0;
    // The null tests come first, so query is called only once all three functions were found. It
    // also supplies the event base that the event loop needs.
    if (query == nullptr || create == nullptr || damage_subtract == nullptr || !query(display, &event_base, &error_base)) {
        std::printf("  the X server has no DAMAGE extension: skipped\n");
        XCloseDisplay(display);
        return;
    }

    // A private copy beside a link to Data/, so the settings and score files it writes land
    // in a directory of our own.
    char pattern[] = "/tmp/k3_bench_start_XXXXXX";
    // mkdtemp writes the final name into the array it is given, which is why the pattern is not a
    // string constant.
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::printf("  no temporary directory: skipped\n");
        XCloseDisplay(display);
        return;
    }
    const fs::path dir = made;
    // With an error code the copy and the link do not throw. If the copy fails, the program cannot
    // start and the runs below report no picture.
    std::error_code error;
    fs::copy_file(program, dir / "kolvane3000", error);
    // The link target is made absolute, because a relative one would be looked up from the
    // temporary directory.
    fs::create_directory_symlink(fs::absolute(fs::path(options.data_dir) / "Data"), dir / "Data", error);
    const std::string copy = (dir / "kolvane3000").string();
    const std::string log = (dir / "output.txt").string();

    std::vector<double> mapped, pictures;
    for (int run = 0; run < BENCH_RUNS; ++run) {
        const StartTimes t = time_one_start(display, create, event_base, copy, log);
        if (t.first_picture < 0.0) {
            std::printf("  run %d: no picture within 30 s (see the program's output below)\n", run + 1);
            std::string line;
            if (FILE* f = std::fopen(log.c_str(), "r")) {
                char text[256];
                while (std::fgets(text, sizeof text, f)) std::printf("    | %s", text);
                std::fclose(f);
            }
            continue;
        }
        mapped.push_back(t.mapped * 1e3);
        pictures.push_back(t.first_picture * 1e3);
    }
    XCloseDisplay(display);
    fs::remove_all(dir, error);
    // Without a single good run there is no median to take.
    if (pictures.empty()) return;
    const double ms = median_of(pictures);
    std::printf("  measured: fork and exec of \"kolvane3000 windowed\" (SDL_AUDIODRIVER=dummy) until the X server\n"
                "  reports the first drawing into its window (DAMAGE), i.e. its first buffer swap\n");
    std::printf("  window mapped                  %8.0f ms   (at window creation, before audio and textures)\n",
                median_of(mapped));
    std::printf("  first intro picture            %8.0f ms   (target < 1500 ms)   %s   [%zu runs]\n", ms,
                ms < 1500.0 ? "met" : "OVER", pictures.size());
    std::printf("  (the intro's first second is black by design: its logo shows about 1 s after this)\n");
}

// Times one run from before the fork until the process is collected. There is no time limit, so a
// generator that hangs would hang the benchmark.
void bench_assetgen(const BenchOptions& options) {
    std::printf("\n== Asset generator (one run, into a temporary directory) ==\n");
    const std::string program = options.program_dir + "/assetgen";
    if (!fs::exists(program)) {
        std::printf("  %s not built: skipped\n", program.c_str());
        return;
    }
    char pattern[] = "/tmp/k3_bench_assets_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::printf("  no temporary directory: skipped\n");
        return;
    }
    const fs::path dir = made;
    const std::string log = (dir / "output.txt").string();
    const double start = now_seconds();
    // The generator's output folder lies inside the temporary directory, so it is removed together
    // with the log.
    const pid_t pid = spawn({program, (dir / "Data").string()}, log);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = now_seconds() - start;
    // The log has to be read before the directory is removed.
    std::string said;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char text[256];
        while (std::fgets(text, sizeof text, f)) said += text;
        std::fclose(f);
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    std::error_code error;
    fs::remove_all(dir, error);
    // A generator ended by a signal has no exit status and is shown as -1; 127 can mean that it
    // could not be started.
    std::printf("  wall time %.1f s, exit status %d; it said: \"%s\"\n", seconds,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, said.c_str());
}
