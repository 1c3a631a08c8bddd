// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/soak_driver.cpp: drives the real program for a long time with random key presses and
// releases, through every screen, and watches it: resident memory once a minute, pictures still
// coming, the process still there.
//
// Usage: e2e_soak_driver PID STATUS_FILE SECONDS OUT_PREFIX [SEED]
// Writes OUT_PREFIX.tsv (minute, resident kB, pictures, games, falling/ball/driller pictures,
// level, track, tracks played so far) and OUT_PREFIX.ppm (the memory curve); prints a summary;
// exits 0 when the program is still running and never stopped drawing, 1 otherwise. The caller
// judges the memory curve and the play reached.
//
// With K3_SOAK_PROGRAM_DIR (where the program keeps its files) and K3_SOAK_GAMES (a directory)
// set, each game that ends leaves a copy of its replay there, game-N.replay, and a line
// "game-N.replay BALL DRILLER" in list.txt (1 where the game reached that play, else 0), so
// that the caller can verify the random player's games.
//
// The keys are random, but weighted so that games last and get somewhere: in falling play most
// pieces are placed where a simple evaluation likes them (so lines clear and the power bar
// fills), the special is fired when the bar is full, and later in a game the pieces are piled up
// so that the driller comes to the rescue. Around that, every binding, Escape, Enter, Space and
// letters are pressed at random, some of them held long enough to repeat. On the menu Enter and
// Space are never sent to "   Quit", and full screen is never switched on: the soak wants one
// process for its whole run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "soak_status.h"

namespace {

constexpr int32_t SCREEN_PLAYING = 0;
constexpr int32_t SCREEN_PAUSED = 1;
constexpr int32_t SCREEN_SCORES = 2;
constexpr int32_t SCREEN_MENU = 3;
constexpr int32_t MODE_FALLING = 0;
constexpr int32_t MODE_BALL = 1;
constexpr int32_t MODE_DRILLER = 2;
constexpr int32_t QUIT_ITEM = 3;
constexpr int32_t FULLSCREEN_ITEM = 5;
constexpr double STALL_SECONDS = 30.0;   // no new picture for this long is a hang

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void sleep_seconds(double s) {
    if (s > 0) usleep(static_cast<useconds_t>(s * 1e6));
}

// ---- the program under test ---------------------------------------------------------------

const SoakStatus* shared_status = nullptr;

bool read_status(SoakStatus& out) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint32_t before = __atomic_load_n(&shared_status->sequence, __ATOMIC_ACQUIRE);
        if (before & 1u) {
            usleep(200);
            continue;
        }
        std::memcpy(&out, shared_status, sizeof out);
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&shared_status->sequence, __ATOMIC_ACQUIRE) == before) return true;
    }
    return false;
}

bool process_alive(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    char line[512] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    const char* end = std::strrchr(line, ')');
    return end != nullptr && end[1] == ' ' && end[2] != 'Z' && end[2] != 'X';
}

long resident_kb(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(f);
    return kb;
}

// ---- keys through the XTEST extension (loaded at run time: only its runtime library is here) --

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
FakeKey fake_key = nullptr;
Display* display = nullptr;
Window window = 0;

Window find_window(Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name != nullptr) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = find_window(children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

struct Key {
    KeySym sym;
    bool shift;
};

struct Held {
    Key key;
    double release_at;
};
std::vector<Held> held;

void send(Key k, bool press) {
    const KeyCode code = XKeysymToKeycode(display, k.sym);
    if (code == 0) return;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (press && k.shift) fake_key(display, shift, True, 0);
    fake_key(display, code, press ? True : False, 0);
    if (!press && k.shift) fake_key(display, shift, False, 0);
    XFlush(display);
}

void focus() {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
}

void tap(Key k) {
    send(k, true);
    sleep_seconds(0.012);
    send(k, false);
}

void hold(Key k, double seconds) {
    for (const Held& h : held)
        if (h.key.sym == k.sym) return;
    send(k, true);
    held.push_back({k, now() + seconds});
}

void release_due(bool all) {
    const double t = now();
    for (size_t i = 0; i < held.size();) {
        if (all || held[i].release_at <= t) {
            send(held[i].key, false);
            held.erase(held.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// The key of a binding as the game encodes it: a character with bit 31, else a GLUT special key.
Key binding_key(uint32_t binding) {
    if (binding & 0x80000000u) {
        const uint32_t c = binding & 0x7FFFFFFFu;
        if (c == 27) return {XK_Escape, false};
        if (c == 13) return {XK_Return, false};
        if (c == 8) return {XK_BackSpace, false};
        if (c == 9) return {XK_Tab, false};
        if (c >= 'A' && c <= 'Z') return {static_cast<KeySym>(c + 32), true};
        return {static_cast<KeySym>(c), false};
    }
    switch (binding) {
    case 100: return {XK_Left, false};
    case 101: return {XK_Up, false};
    case 102: return {XK_Right, false};
    case 103: return {XK_Down, false};
    case 104: return {XK_Page_Up, false};
    case 105: return {XK_Page_Down, false};
    case 106: return {XK_Home, false};
    case 107: return {XK_End, false};
    case 108: return {XK_Insert, false};
    default: break;
    }
    if (binding >= 1 && binding <= 12) return {static_cast<KeySym>(XK_F1 + binding - 1), false};
    return {XK_Escape, false};
}

// ---- the player ---------------------------------------------------------------------------

std::mt19937 rng;
double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

Key random_letter() {
    const KeySym sym = static_cast<KeySym>('a' + pick(26));
    return {sym, uniform() < 0.3};
}

// Any key a player might hit: the bindings, Escape, Enter, Space, letters, digits, arrows.
Key random_key(const SoakStatus& s) {
    const int r = pick(10);
    if (r < 4) return binding_key(s.key_binding[pick(6)]);
    if (r == 4) return {XK_Escape, false};
    if (r == 5) return {XK_Return, false};
    if (r == 6) return {XK_space, false};
    if (r == 7) return {static_cast<KeySym>('0' + pick(10)), false};
    if (r == 8) {
        const KeySym arrows[] = {XK_Left, XK_Right, XK_Up, XK_Down};
        return {arrows[pick(4)], false};
    }
    return random_letter();
}

struct Cell {
    int r, c;
};
using Shape = std::vector<Cell>;   // normalised: lowest row and leftmost column are 0

Shape normalise(Shape cells) {
    int r0 = 99;
    int c0 = 99;
    for (const Cell& x : cells) {
        r0 = std::min(r0, x.r);
        c0 = std::min(c0, x.c);
    }
    for (Cell& x : cells) {
        x.r -= r0;
        x.c -= c0;
    }
    std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) { return a.r != b.r ? a.r < b.r : a.c < b.c; });
    return cells;
}

bool same(const Shape& a, const Shape& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].c != b[i].c) return false;
    return true;
}

Shape piece_shape(const SoakStatus& s, int* left_column) {
    Shape cells;
    int c0 = 99;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (s.piece_grid[r][c] != 0) {
                cells.push_back({r, c});
                c0 = std::min(c0, c);
            }
    if (left_column != nullptr) *left_column = s.piece_column + c0;
    return normalise(cells);
}

Shape turned(const Shape& s) {
    Shape out;
    for (const Cell& x : s) out.push_back({x.c, -x.r});
    return normalise(out);
}

struct Plan {
    Shape shape;
    int column = 0;
    bool valid = false;
};

// The usual evaluation of a resting place: lines made, and the stack's height, holes and
// roughness afterwards. `pile` prefers the worst place instead (high and holey).
Plan plan_piece(const SoakStatus& s, bool pile) {
    Shape shape = piece_shape(s, nullptr);
    Plan best;
    double best_score = -1e18;
    for (int turn = 0; turn < 4; ++turn, shape = turned(shape)) {
        int width = 0;
        for (const Cell& x : shape) width = std::max(width, x.c + 1);
        for (int col = 0; col + width <= 10; ++col) {
            int b[24][10];
            std::memcpy(b, s.board, sizeof b);
            for (int r = 0; r < 24; ++r)
                for (int c = 0; c < 10; ++c) b[r][c] = b[r][c] != 0;
            auto fits = [&](int row) {
                for (const Cell& x : shape) {
                    const int rr = row + x.r;
                    if (rr < 0 || rr >= 24 || b[rr][col + x.c]) return false;
                }
                return true;
            };
            int row = 20;
            if (!fits(row)) continue;
            while (fits(row - 1)) --row;
            for (const Cell& x : shape) b[row + x.r][col + x.c] = 1;
            int lines = 0;
            for (int r = 0; r < 20; ++r) {
                bool full = true;
                for (int c = 0; c < 10; ++c) full = full && b[r][c];
                lines += full;
            }
            int heights[10];
            int holes = 0;
            for (int c = 0; c < 10; ++c) {
                heights[c] = 0;
                for (int r = 23; r >= 0; --r)
                    if (b[r][c]) {
                        heights[c] = r + 1;
                        break;
                    }
                for (int r = 0; r < heights[c]; ++r) holes += !b[r][c];
            }
            int total = 0;
            int rough = 0;
            for (int c = 0; c < 10; ++c) {
                total += heights[c];
                if (c > 0) rough += std::abs(heights[c] - heights[c - 1]);
            }
            double score = -0.51 * total + 0.76 * lines - 0.36 * holes - 0.18 * rough;
            if (pile) score = -score + 0.3 * uniform();
            if (score > best_score) {
                best_score = score;
                best.shape = shape;
                best.column = col;
                best.valid = true;
            }
        }
    }
    return best;
}

struct Game {
    bool pile = false;          // piling up for the driller (or to end the game)
    bool ball_seen = false;
    bool driller_seen = false;
    double started = 0;
    Plan plan;
    uint64_t planned_for = 0;   // pieces are told apart by the board they met
    int turns_tried = 0;
    int board_sum = -1;
};
Game game;

int board_signature(const SoakStatus& s) {
    int sum = 0;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 10; ++c) sum = sum * 31 + (s.board[r][c] != 0) * (r * 10 + c + 1);
    return sum;
}

void play_falling(const SoakStatus& s) {
    const Key left = binding_key(s.key_binding[0]);
    const Key right = binding_key(s.key_binding[1]);
    const Key drop = binding_key(s.key_binding[2]);
    const Key turn = binding_key(s.key_binding[4]);
    const Key special = binding_key(s.key_binding[5]);
    if (s.power_bar >= 20 && !game.pile && uniform() < 0.3) {
        tap(special);
        return;
    }
    if (s.piece_row >= 20) return;   // the new piece is still coming in
    const int signature = board_signature(s);
    if (signature != game.board_sum || !game.plan.valid) {
        game.board_sum = signature;
        game.plan = plan_piece(s, game.pile);
        game.turns_tried = 0;
        if (getenv("SOAK_DEBUG")) std::fprintf(stderr, "piece: pile %d power %d level %u row %d col %d -> %d\n", game.pile, s.power_bar, s.level, s.piece_row, s.piece_column, game.plan.column);
    }
    if (!game.plan.valid) {
        tap(drop);
        return;
    }
    int column = 0;
    const Shape now_shape = piece_shape(s, &column);
    if (!same(now_shape, game.plan.shape) && game.turns_tried < 6) {
        ++game.turns_tried;
        tap(turn);
        return;
    }
    if (column > game.plan.column) {
        tap(left);
    } else if (column < game.plan.column) {
        tap(right);
    } else if (s.power_bar < 20 && uniform() < 0.8) {
        tap(drop);   // a hard drop: Drop and Special close together
        sleep_seconds(0.03);
        tap(special);
    } else {
        tap(drop);
    }
}

void play_ball_or_driller(const SoakStatus& s) {
    const int action = s.play_mode == MODE_BALL ? pick(2) : pick(5);
    const Key k = binding_key(s.key_binding[action]);
    if (uniform() < 0.25) hold(k, 0.1 + 0.6 * uniform());
    else tap(k);
}

void play(const SoakStatus& s) {
    if (s.play_mode == MODE_BALL) game.ball_seen = true;
    if (s.play_mode == MODE_DRILLER) game.driller_seen = true;
    // Pile up once the ball has been seen, or when it does not come.
    if (!game.pile && (game.ball_seen || now() - game.started > 180.0)) game.pile = true;
    if (uniform() < 0.04) {   // a stray key, now and then held (Escape pauses)
        const Key k = random_key(s);
        if (uniform() < 0.3) hold(k, 0.2 + 1.5 * uniform());
        else tap(k);
        return;
    }
    if (s.end_fade != 0) return;
    if (s.play_mode == MODE_FALLING) play_falling(s);
    else play_ball_or_driller(s);
}

void paused(const SoakStatus& s) {
    const double r = uniform();
    if (r < 0.6) tap({XK_Escape, false});
    else if (r < 0.75) tap({XK_Down, false});
    else if (r < 0.9) tap({XK_Up, false});
    else tap(random_key(s));   // confirms the highlighted item
}

void scores(const SoakStatus& s) {
    const double r = uniform();
    if (r < 0.6) tap(random_letter());
    else if (r < 0.75) tap({XK_Return, false});
    else if (r < 0.8) hold({XK_Return, false}, 0.3 + 1.5 * uniform());
    else if (r < 0.9) tap({XK_BackSpace, false});
    else tap(random_key(s));
}

int menu_goal = -1;

void menu(const SoakStatus& s) {
    const int item = s.menu_item;
    if (getenv("SOAK_DEBUG")) std::fprintf(stderr, "menu: item %d goal %d capturing %d held %zu\n", item, menu_goal, s.capturing, held.size());
    if (s.capturing) {   // give the action its own key back, or keep it with Escape
        if (uniform() < 0.5 && item >= 10 && item <= 15) tap(binding_key(s.key_binding[item - 10]));
        else tap({XK_Escape, false});
        return;
    }
    const bool choosing_is_safe = item != QUIT_ITEM && held.empty();
    const double r = uniform();
    if (r < 0.08) {   // stray keys: letters and Escape do nothing here
        const Key k = uniform() < 0.5 ? random_letter() : Key{XK_Escape, false};
        if (uniform() < 0.3) hold(k, 0.2 + uniform());
        else tap(k);
        return;
    }
    if (r < 0.13) {
        const KeySym sym = uniform() < 0.5 ? XK_Up : XK_Down;
        hold({sym, false}, 0.2 + 0.8 * uniform());
        return;
    }
    auto page = [](int i) { return i <= 3 ? 0 : i <= 9 ? 1 : i <= 16 ? 2 : i <= 20 ? 3 : 4; };
    if (menu_goal < 0 || page(menu_goal) != page(item)) {
        // Where to go on this page: mostly towards a game, sometimes the options and the table.
        static const int main_goals[] = {0, 0, 0, 0, 0, 1, 1, 2};
        static const int option_goals[] = {6, 7, 8, 8, 9, 4};
        static const int key_goals[] = {10, 11, 12, 13, 14, 15, 16, 16};
        static const int level_goals[] = {17, 17, 17, 18, 19, 20};
        static const int music_goals[] = {21, 22, 23, 21, 22, 23, 24};
        if (item <= 3) menu_goal = main_goals[pick(8)];
        else if (item <= 9) menu_goal = option_goals[pick(6)];
        else if (item <= 16) menu_goal = key_goals[pick(8)];
        else if (item <= 20) menu_goal = level_goals[pick(6)];
        else menu_goal = music_goals[pick(7)];
    }
    if (item < menu_goal) {
        tap({XK_Down, false});
    } else if (item > menu_goal) {
        tap({XK_Up, false});
    } else if ((item == 6 || item == 7) && uniform() < 0.8) {
        const KeySym sym = uniform() < 0.5 ? XK_Left : XK_Right;
        if (uniform() < 0.2) hold({sym, false}, 0.3 + uniform());
        else tap({sym, false});
        if (uniform() < 0.15) menu_goal = 9;
    } else if (item == 4 && uniform() < 0.5) {
        tap({static_cast<KeySym>(uniform() < 0.5 ? XK_Left : XK_Right), false});
    } else if (item == FULLSCREEN_ITEM) {
        menu_goal = 9;
    } else if (choosing_is_safe) {
        tap({static_cast<KeySym>(uniform() < 0.5 ? XK_Return : XK_space), false});
        menu_goal = -1;
    }
}

// ---- the games' replays ----------------------------------------------------------------------

struct FileIdentity {
    ino_t inode = 0;
    long long mtime_ns = 0;
    off_t size = 0;
    bool operator==(const FileIdentity& o) const {
        return inode == o.inode && mtime_ns == o.mtime_ns && size == o.size;
    }
};

bool identify(const std::string& path, FileIdentity* out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || st.st_size <= 0) return false;
    out->inode = st.st_ino;
    out->mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    out->size = st.st_size;
    return true;
}

// Copies the last game's replay once the program has written a new one after a game's end.
struct ReplayKeeper {
    std::string program_dir, games_dir;
    FileIdentity copied;          // the last file copied
    bool waiting = false;         // a game ended; its replay is not copied yet
    double ended_at = 0;
    bool ball = false, driller = false;
    int kept = 0, missing = 0;

    bool enabled() const { return !program_dir.empty() && !games_dir.empty(); }

    void game_ended(double t, bool saw_ball, bool saw_driller) {
        if (!enabled()) return;
        if (waiting) ++missing;   // the one before never came
        waiting = true;
        ended_at = t;
        ball = saw_ball;
        driller = saw_driller;
    }

    void poll(double t) {
        if (!waiting) return;
        const std::string last = program_dir + "/Kolvane3000-last.replay";
        FileIdentity now_id;
        if (identify(last, &now_id) && !(now_id == copied)) {
            FILE* in = std::fopen(last.c_str(), "rb");
            const std::string name = "game-" + std::to_string(kept + 1) + ".replay";
            FILE* out = std::fopen((games_dir + "/" + name).c_str(), "wb");
            if (in != nullptr && out != nullptr) {
                char buffer[65536];
                size_t n = 0;
                while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
            }
            if (in != nullptr) std::fclose(in);
            if (out != nullptr) std::fclose(out);
            FILE* list = std::fopen((games_dir + "/list.txt").c_str(), "a");
            if (list != nullptr) {
                std::fprintf(list, "%s %d %d\n", name.c_str(), ball ? 1 : 0, driller ? 1 : 0);
                std::fclose(list);
            }
            copied = now_id;
            ++kept;
            waiting = false;
        } else if (t - ended_at > 10.0) {
            ++missing;
            waiting = false;
        }
    }
};
ReplayKeeper keeper;

// ---- the memory curve -----------------------------------------------------------------------

void write_plot(const std::string& path, const std::vector<long>& kb, int warm_up_minutes) {
    const int w = 640;
    const int h = 240;
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 3), 255);
    auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        unsigned char* p = &px[static_cast<size_t>((y * w + x) * 3)];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    if (!kb.empty()) {
        const long lo = *std::min_element(kb.begin(), kb.end());
        const long hi = std::max(*std::max_element(kb.begin(), kb.end()), lo + 4096);   // at least 4 MB tall
        const int n = static_cast<int>(kb.size());
        auto x_of = [&](int i) { return 20 + (n > 1 ? i * (w - 40) / (n - 1) : 0); };
        auto y_of = [&](long v) { return h - 20 - static_cast<int>((v - lo) * (h - 40) / (hi - lo)); };
        for (int x = 20; x < w - 20; ++x) put(x, h - 20, 0, 0, 0);
        for (int y = 20; y < h - 20; ++y) put(20, y, 0, 0, 0);
        // 1 MB grid lines
        for (long v = lo; v <= hi; v += 1024)
            for (int x = 21; x < w - 20; x += 4) put(x, y_of(v), 180, 180, 180);
        if (warm_up_minutes < n)
            for (int y = 20; y < h - 20; y += 3) put(x_of(warm_up_minutes), y, 230, 120, 0);
        for (int i = 0; i + 1 < n; ++i) {
            const int x0 = x_of(i), x1 = x_of(i + 1), y0 = y_of(kb[i]), y1 = y_of(kb[i + 1]);
            const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
            for (int k = 0; k <= steps; ++k)
                for (int t = -1; t <= 1; ++t)
                    put(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps + t, 0, 60, 200);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(px.data(), 1, px.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PID STATUS_FILE SECONDS OUT_PREFIX [SEED]\n", argv[0]);
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atoi(argv[1]));
    const char* status_path = argv[2];
    const double seconds = std::atof(argv[3]);
    const std::string out = argv[4];
    rng.seed(argc > 5 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1u);
    const int warm_up_minutes = seconds >= 20 * 60 ? 10 : 0;   // a short run only records the curve
    if (const char* dir = getenv("K3_SOAK_PROGRAM_DIR")) keeper.program_dir = dir;
    if (const char* dir = getenv("K3_SOAK_GAMES")) keeper.games_dir = dir;
    if (keeper.enabled()) identify(keeper.program_dir + "/Kolvane3000-last.replay", &keeper.copied);

    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst != nullptr) fake_key = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    display = XOpenDisplay(nullptr);
    if (fake_key == nullptr || display == nullptr) {
        std::fprintf(stderr, "soak: no X display or no XTEST\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    for (int i = 0; i < 200 && window == 0; ++i) {
        window = find_window(DefaultRootWindow(display), "kolvane 3000 - the humming lattice sessions");
        if (window == 0) sleep_seconds(0.1);
    }
    int fd = -1;
    for (int i = 0; i < 200 && fd < 0; ++i) {
        fd = open(status_path, O_RDONLY);
        if (fd >= 0 && lseek(fd, 0, SEEK_END) < static_cast<off_t>(sizeof(SoakStatus))) {
            close(fd);
            fd = -1;
        }
        if (fd < 0) sleep_seconds(0.1);
    }
    if (window == 0 || fd < 0) {
        std::fprintf(stderr, "soak: no window or no status from the program\n");
        return 1;
    }
    shared_status = static_cast<const SoakStatus*>(mmap(nullptr, sizeof(SoakStatus), PROT_READ, MAP_SHARED, fd, 0));
    close(fd);
    focus();

    FILE* tsv = std::fopen((out + ".tsv").c_str(), "w");
    // The level, the track and how many tracks have played so far: the first time a game reaches a
    // track, its sample set is decoded, and the curve should show that beside any step.
    std::fprintf(tsv, "minute\tresident_kb\tpictures\tgames\tfalling\tball\tdriller\tlevel\ttrack\ttracks_seen\n");
    bool track_seen[64] = {};
    int tracks_seen = 0;
    std::vector<long> curve;
    const double start = now();
    double next_sample = start;
    double last_progress = start;
    double last_focus = start;
    uint64_t last_pictures = 0;
    uint64_t updates_at_key = 0;
    int32_t last_screen = -1;
    std::string failure;
    SoakStatus s{};
    while (now() - start < seconds) {
        if (!process_alive(pid)) {
            failure = "the program ended";
            break;
        }
        const double t = now();
        if (t >= next_sample) {
            const long kb = resident_kb(pid);
            curve.push_back(kb);
            std::fprintf(tsv, "%zu\t%ld\t%llu\t%llu\t%llu\t%llu\t%llu\t%u\t%d\t%d\n", curve.size() - 1, kb,
                         static_cast<unsigned long long>(s.pictures), static_cast<unsigned long long>(s.games),
                         static_cast<unsigned long long>(s.mode_pictures[0]),
                         static_cast<unsigned long long>(s.mode_pictures[1]),
                         static_cast<unsigned long long>(s.mode_pictures[2]), s.level, s.music_track,
                         tracks_seen);
            std::fflush(tsv);
            write_plot(out + ".ppm", curve, warm_up_minutes);
            next_sample += 60.0;
        }
        release_due(false);
        keeper.poll(t);
        if (!read_status(s)) {
            sleep_seconds(0.01);
            continue;
        }
        if (s.music_track > 0 && s.music_track < 64 && !track_seen[s.music_track]) {
            track_seen[s.music_track] = true;
            ++tracks_seen;
        }
        if (s.pictures != last_pictures) {
            last_pictures = s.pictures;
            last_progress = t;
        } else if (t - last_progress > STALL_SECONDS) {
            failure = "no new picture for " + std::to_string(static_cast<int>(STALL_SECONDS)) + " s";
            break;
        }
        if (t - last_focus > 2.0) {
            focus();
            last_focus = t;
        }
        // Decide on what the program made of the last key. A record is written after each
        // display call and each idle call; a key that arrives just after the program looked
        // for events shows only in the record after the next display call: four records on.
        if (s.updates < updates_at_key + 4) {
            sleep_seconds(0.005);
            continue;
        }
        if (s.screen != last_screen) {
            std::fprintf(stderr, "soak: %7.1f s screen %d, pictures %llu, mode pictures %llu/%llu/%llu\n", t - start,
                         s.screen, static_cast<unsigned long long>(s.pictures),
                         static_cast<unsigned long long>(s.mode_pictures[0]),
                         static_cast<unsigned long long>(s.mode_pictures[1]),
                         static_cast<unsigned long long>(s.mode_pictures[2]));
            if (s.screen == SCREEN_SCORES && (last_screen == SCREEN_PLAYING || last_screen == SCREEN_PAUSED))
                keeper.game_ended(t, game.ball_seen, game.driller_seen);
            if (s.screen == SCREEN_PLAYING && last_screen == SCREEN_MENU) {
                // The first game plays for the ball first; later ones now and then pile up at once.
                const bool first = game.started == 0;
                game = Game{};
                game.pile = !first && uniform() < 0.2;
                game.started = t;
            }
            last_screen = s.screen;
        }
        switch (s.screen) {
        case SCREEN_PLAYING: play(s); break;
        case SCREEN_PAUSED: paused(s); break;
        case SCREEN_SCORES: scores(s); break;
        case SCREEN_MENU: menu(s); break;
        default:   // the intro: any key, now and then
            if (uniform() < 0.1) tap(random_key(s));
            break;
        }
        updates_at_key = s.updates;
        sleep_seconds(0.04 + 0.06 * uniform());
    }
    release_due(true);
    read_status(s);
    const long last_kb = resident_kb(pid);
    if (failure.empty() && last_kb > 0) {
        curve.push_back(last_kb);
        write_plot(out + ".ppm", curve, warm_up_minutes);
    }
    std::fclose(tsv);
    long growth = 0;
    if (static_cast<int>(curve.size()) > warm_up_minutes) {
        const long base = curve[static_cast<size_t>(warm_up_minutes)];
        for (size_t i = static_cast<size_t>(warm_up_minutes); i < curve.size(); ++i)
            growth = std::max(growth, curve[i] - base);
    }
    std::printf("soak: %.0f s, %llu pictures, %llu games; pictures in falling %llu, ball %llu, driller %llu\n",
                now() - start, static_cast<unsigned long long>(s.pictures), static_cast<unsigned long long>(s.games),
                static_cast<unsigned long long>(s.mode_pictures[0]), static_cast<unsigned long long>(s.mode_pictures[1]),
                static_cast<unsigned long long>(s.mode_pictures[2]));
    std::printf("soak: resident memory %ld kB at the end; growth after minute %d: %ld kB\n", last_kb,
                warm_up_minutes, growth);
    std::printf("soak: result %s\n", failure.empty() ? "running" : failure.c_str());
    for (int i = 0; i < 200 && keeper.waiting; ++i) {   // a game that has just ended
        keeper.poll(now());
        if (keeper.waiting) sleep_seconds(0.05);
    }
    if (keeper.waiting) ++keeper.missing;
    std::printf("SOAK_REPLAYS_KEPT=%d\nSOAK_REPLAYS_MISSING=%d\n", keeper.kept, keeper.missing);
    std::printf("SOAK_GROWTH_KB=%ld\nSOAK_BALL=%llu\nSOAK_DRILLER=%llu\nSOAK_GAMES=%llu\n", growth,
                static_cast<unsigned long long>(s.mode_pictures[1]), static_cast<unsigned long long>(s.mode_pictures[2]),
                static_cast<unsigned long long>(s.games));
    return failure.empty() ? 0 : 1;
}
