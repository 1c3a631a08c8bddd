// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/startup.cpp: program entry: playlist, files, flags, window, audio, graphics,
// display modes, the first screen, the exit handlers, then the GLUT main loop.
#include "shell/startup.h"

#include <GL/freeglut.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/game_audio.h"
#include "frontend/score_rain.h"
#include "base/settings.h"
#include "game/game.h"
#include "gfx/textures.h"
#include "render/feedback_shader.h"
#include "base/display_modes.h"
#include "base/flash_settings.h"
#include "base/platform.h"
#include "base/screen_state.h"
#include "shell/pads.h"
#include "frontend/score_screen.h"
#include "shell/replay_core.h"
#include "shell/replay_screen.h"
#include "base/replay_store.h"
#include "shell/screens.h"

namespace {

// Data/ and the two files live beside the program: start there whatever the caller's directory.
void enter_program_directory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash) return;
    *slash = '\0';
    if (path[0] != '\0' && chdir(path) != 0) return;
}

std::string join_command_line(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += argv[i];
        line += ' ';
    }
    return line;
}

constexpr const char* VERSION_TEXT = "kolvane 3000 version 1.0";

// --help and --version answer and end before anything starts; every other word is left to
// the substring search of the start-up flags.
bool answer_info_words(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", VERSION_TEXT);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: kolvane3000 [windowed] [piller] [calm]\n"
                        "  windowed   open a window instead of full screen (also kept in the settings)\n"
                        "  piller     play with the alternative character\n"
                        "  calm                  fewer flashes: the screen effects fade instead of flickering\n"
                        "                        (also kept; the options page switches it back)\n"
                        "  --replay FILE         watch a recorded game\n"
                        "  --verify-replay FILE  replay a recorded game without window or sound and\n"
                        "                        check it against this build (exit 0 when it matches)\n"
                        "  --help     this text\n"
                        "  --version  the version\n"
                        "Without a sound device, set SDL_AUDIODRIVER=dummy.\n");
            return true;
        }
    }
    return false;
}

void request_quit(int) { quit_requested = 1; }

// The file after a word such as --replay, or null when the word is not there. A word without
// its file is answered with a message.
const char* word_argument(int argc, char** argv, const char* word, bool* missing) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], word) != 0) continue;
        if (i + 1 < argc) return argv[i + 1];
        *missing = true;
    }
    return nullptr;
}

}  // namespace

void apply_startup_flags(int month, int day, const char* command_line) {
    if ((month == 1 || month == 4) && day == 1) piller_mode = 1;
    if (std::strstr(command_line, "piller")) piller_mode = 1;
    if (std::strstr(command_line, "windowed")) settings.fullscreen = 0;
    // Asking for the mode by name answers the first-start notice as well.
    if (std::strstr(command_line, REDUCED_FLASH_WORD)) flash_settings.reduced_flash = flash_settings.notice_shown = true;
}

int run_program(int argc, char** argv) {
    if (answer_info_words(argc, argv)) return 0;
    bool missing = false;
    if (const char* file = word_argument(argc, argv, "--verify-replay", &missing)) return verify_replay_command(file);
    const char* watched = word_argument(argc, argv, "--replay", &missing);
    if (missing) {
        std::fprintf(stderr, "kolvane3000: --replay and --verify-replay need a file\n");
        return 2;
    }
    // Level pictures (2.7 MB textures with their mipmaps), sample sets and tracks come and go all
    // game long. glibc maps the first such block by itself, but once one is freed it raises its
    // threshold and carves the next ones from the heap, where each leaves a hole the next may not
    // fit: resident memory then grows by a picture's size now and then, for good. A fixed
    // threshold keeps every block of a megabyte or more in a mapping of its own, returned to the
    // system when it is freed; smaller blocks, the drawing's everyday ones, stay on the heap.
    // Fixing the threshold also fixes glibc's trimming of the heap's top at 128 kB, which would
    // give back and fault in again the drawing's scratch memory at every picture: keep 4 MB.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    enter_program_directory();
    fill_music_playlist();
    load_settings_and_scores();
    load_flash_settings();
    const FlashSettings loaded_flash = flash_settings;
    const UtcDate today = utc_today();
    apply_startup_flags(today.month, today.day, join_command_line(argc, argv).c_str());
    if (flash_settings.reduced_flash != loaded_flash.reduced_flash || flash_settings.notice_shown != loaded_flash.notice_shown)
        save_flash_settings();
    if (!flash_settings.notice_shown) screen_state = SCREEN_NOTICE;

    // GLUT gets no command-line words: they are ours. freeglut needs a program name, though.
    char program_name[] = "kolvane3000";
    char* glut_argv[] = {program_name, nullptr};
    int glut_argc = 1;
    glutInit(&glut_argc, glut_argv);
    // Closing the window ends the program through exit(), so the exit handlers run.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    if (settings.fullscreen && !fullscreen_mode_offered(settings.window_width, settings.window_height)) {
        // The screen does not offer the stored full-screen size (another monitor, a file from
        // elsewhere). After the warning the game goes on in a window of the desktop size rather
        // than ending: ending here would save nothing and fail the same way at every start,
        // while the window is what the settings keep at exit, so the next start opens one.
        show_warning_box("glQORB", "Could not find Fullscreen Mode");
        settings.fullscreen = 0;
        int32_t width = 0;
        int32_t height = 0;
        if (desktop_size(&width, &height) && width >= 2 && height >= 2) {
            settings.window_width = width;
            settings.window_height = height;
        }
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(settings.window_width, settings.window_height);
    glutCreateWindow("kolvane 3000 - the humming lattice sessions");
    elapsed_time_source = glut_elapsed_time;
    install_screen_callbacks = install_callbacks;

    if (settings.fullscreen) {
        glutSetCursor(GLUT_CURSOR_NONE);   // the pointer is hidden only in full screen
        glutFullScreen();
        set_fullscreen_mode(settings.window_width, settings.window_height);
    }
    start_audio();
    // Pads are read through SDL, plugged in now or later; no pad, no joystick input.
    if (start_pads()) force_joystick_poll = poll_pads;
    seed_piece_rain();   // its draws come right before the speckle texture's
    setup_graphics();
    // Built now rather than the first time the screen feedback runs, which would stall that
    // picture; a driver that cannot build it says so here and the grid is drawn instead.
    feedback_shader_ready();
    load_level_image_hook = load_level_image;
    build_display_modes();

    // Every game is recorded; the last one and the score table's are kept beside the scores.
    recorded_game_sink = keep_last_game;
    start_recording_games();
    watch_replay_hook = start_watching_slot;
    if (watched) {
        if (!start_watching_file(watched)) return 1;
    } else {
        install_callbacks(screen_state);
    }
    glutReshapeFunc(on_reshape);
    start_picture_pacing();
    glutIdleFunc(on_idle);
    glutWindowStatusFunc(on_window_status);   // a hidden window rests, and pauses a running game

    // They run in reverse: settings first, then the display mode, then audio.
    std::atexit(stop_pads);
    std::atexit(stop_audio);
    std::atexit(restore_display_mode);
    // Watching a replay from the command line leaves the settings as they were.
    if (!watched) std::atexit(save_settings);
    // Ended from outside (a logout, a kill), the game still leaves through exit() and saves.
    std::signal(SIGTERM, request_quit);
    std::signal(SIGINT, request_quit);
    std::signal(SIGHUP, request_quit);
    glutMainLoop();
    return 0;
}
