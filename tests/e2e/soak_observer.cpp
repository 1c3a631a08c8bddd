// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/soak_observer.cpp: linked into kolvane3000_glcheck, the real program with a check at
// every picture, which the end-to-end tests and the soak run. Every buffer swap first asks OpenGL
// for errors (one is a failure: it is written to stderr and the program aborts). After every
// picture, every display call, every key press and every change of the window's visibility it
// publishes a read-only view of the screens and the game to the file named by K3_SOAK_STATUS, for
// the soak's driver and for the tests' waits (tests/e2e/lib.sh). Nothing here writes game state:
// it stands in front of a few GLUT functions (the swap, the redisplay request and the setters of
// the key and window-status callbacks) and calls them.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "frontend/key_config.h"
#include "frontend/menu.h"
#include "frontend/score_screen.h"
#include "gfx/intro.h"
#include "shell/replay_core.h"
#include "game/game_state.h"
#include "soak_status.h"

namespace {

SoakStatus* status = nullptr;
bool status_tried = false;
uint64_t pictures = 0;
int32_t last_screen = -1;
uint64_t keys = 0;
int32_t window_status = -1;

const char* gl_error_name(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown";
    }
}

void check_gl_errors() {
    bool failed = false;
    for (int i = 0; i < 16; ++i) {   // one flag per error kind; a lost context repeats forever
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        std::fprintf(stderr, "GL ERROR 0x%04x %s in picture %llu (screen %d, play mode %d)\n", error,
                     gl_error_name(error), static_cast<unsigned long long>(pictures),
                     static_cast<int>(screen_state), static_cast<int>(play_mode));
        failed = true;
    }
    if (failed) std::abort();
}

void open_status() {
    status_tried = true;
    const char* path = std::getenv("K3_SOAK_STATUS");
    if (path == nullptr || *path == '\0') return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(SoakStatus)) != 0) {
        std::perror("soak status");
        std::abort();
    }
    void* map = mmap(nullptr, sizeof(SoakStatus), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        std::perror("soak status");
        std::abort();
    }
    status = static_cast<SoakStatus*>(map);
}

void publish(bool picture) {
    if (!status_tried) open_status();
    if (status == nullptr) return;
    SoakStatus& s = *status;
    __atomic_add_fetch(&s.sequence, 1, __ATOMIC_ACQ_REL);   // odd: being written
    s.pid = static_cast<uint32_t>(getpid());
    s.pictures = pictures;
    ++s.updates;
    s.screen = screen_state;
    s.menu_item = menu_item;
    s.capturing = capturing_binding;
    s.play_mode = play_mode;
    s.pause_selection = pause_selection;
    s.end_fade = end_fade;
    s.piece_row = piece_row;
    s.piece_column = piece_column;
    s.power_bar = power_bar;
    s.name_entry = screen_state == SCREEN_SCORES && name_entry_active();
    s.level = level;
    s.music_track = music_track;
    s.intro_phase = intro_phase;
    s.intro_counter = intro_counter;
    s.keys = keys;
    s.window_width = settings.window_width;
    s.window_height = settings.window_height;
    s.music_volume = settings.music_volume;
    s.sfx_volume = settings.sfx_volume;
    s.fullscreen = settings.fullscreen;
    s.score = score;
    uint32_t waiting = 0;
    for (int32_t i = 0; i < POPUP_SLOTS; ++i) waiting += popup_timer[i] > 0 && popup_value[i] > 0;
    s.popups_waiting = waiting;
    s.pieces_locked = pieces_locked;
    s.name_length = name_cursor;
    s.window_id = static_cast<uint64_t>(glXGetCurrentDrawable());
    s.replay_mode = replay_mode;
    s.replay_progress = replay_mode == REPLAY_PLAYING_BACK ? replay_progress() : REPLAY_GOING;
    s.window_status = window_status;
    s.sound_buffer_step = sound_device_timing().buffer_step;
    std::memcpy(s.key_binding, settings.key_binding, sizeof(s.key_binding));
    std::memcpy(s.piece_grid, piece_grid, sizeof(s.piece_grid));
    std::memcpy(s.board, board, sizeof(s.board));
    if (picture) {
        if (screen_state == SCREEN_PLAYING && play_mode >= 0 && play_mode < 3) ++s.mode_pictures[play_mode];
        if (screen_state == SCREEN_PLAYING && last_screen == SCREEN_MENU) ++s.games;
        last_screen = screen_state;
    }
    __atomic_add_fetch(&s.sequence, 1, __ATOMIC_ACQ_REL);   // even: whole
}

using KeyboardCallback = void (*)(unsigned char, int, int);
using SpecialCallback = void (*)(int, int, int);
KeyboardCallback screen_keyboard = nullptr;
SpecialCallback screen_special = nullptr;

// A test presses a key and waits until `keys` has grown: the screen has then acted on it.
void counted_keyboard(unsigned char key, int x, int y) {
    if (screen_keyboard != nullptr) screen_keyboard(key, x, y);
    ++keys;
    publish(false);
}

// freeglut hands the modifier keys to the special callback too; a test types "Z" as Shift and z
// and waits for the letter, so those are not counted.
void counted_special(int key, int x, int y) {
    if (screen_special != nullptr) screen_special(key, x, y);
    if (key < GLUT_KEY_SHIFT_L || key > GLUT_KEY_SUPER_R) ++keys;
    publish(false);
}

using WindowStatusCallback = void (*)(int);
WindowStatusCallback program_window_status = nullptr;

// A hidden window draws nothing, so the news that it is hidden is published here, once the
// program has taken it: a test waits for this, not for the picture count to stand still.
void counted_window_status(int state) {
    if (program_window_status != nullptr) program_window_status(state);
    window_status = state;
    publish(false);
}

}  // namespace

// Every screen installs its key callbacks through these two; the program's own stand in front of
// freeglut's and install a counting callback that calls the screen's.
extern "C" void glutKeyboardFunc(KeyboardCallback callback) {
    using Set = void (*)(KeyboardCallback);
    static Set real_set = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "glutKeyboardFunc"));
    screen_keyboard = callback;
    real_set(callback != nullptr ? counted_keyboard : nullptr);
}

extern "C" void glutSpecialFunc(SpecialCallback callback) {
    using Set = void (*)(SpecialCallback);
    static Set real_set = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "glutSpecialFunc"));
    screen_special = callback;
    real_set(callback != nullptr ? counted_special : nullptr);
}

extern "C" void glutWindowStatusFunc(WindowStatusCallback callback) {
    using Set = void (*)(WindowStatusCallback);
    static Set real_set = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "glutWindowStatusFunc"));
    program_window_status = callback;
    real_set(callback != nullptr ? counted_window_status : nullptr);
}

// The program's own glutSwapBuffers stands in front of freeglut's and calls it.
extern "C" void glutSwapBuffers() {
    using Swap = void (*)();
    static Swap real_swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    ++pictures;
    check_gl_errors();
    real_swap();
    publish(true);
}

// The idle callback asks for the next display call after every one: the playing screen swaps
// only every sixth, and the driver should not wait that long to see what its keys did.
extern "C" void glutPostRedisplay() {
    using Post = void (*)();
    static Post real_post = reinterpret_cast<Post>(dlsym(RTLD_NEXT, "glutPostRedisplay"));
    real_post();
    publish(false);
}
