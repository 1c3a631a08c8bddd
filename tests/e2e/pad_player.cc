// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/pad_player.cc: the real program (its whole start-up, window, screens and main loop)
// with a pair of scripted hands: a thread plugs in one of SDL's virtual pads once the game has
// started its pads, and plays through the intro, the menu and a game with it: it holds A until
// a game runs, moves and drops pieces, pulls the pad out (the game must pause), plugs in another
// and chooses " Quit" in the pause menu. It reports each stage on stdout for the test script.
// The thread only presses the pad; it reads the screen and the game, never changes them. Every
// press is held until the game shows it took it (a piece moved, turned or landed, an item
// chosen), each with a deadline: the game polls pads every 36 ms of its own clock, and a press
// timed by the wall clock is missed when the machine is busy.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/screen_state.h"
#include "game/game_state.h"

int run_program(int argc, char** argv);

namespace {

void wait_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

template <typename T>
T read_game(const T& field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

int32_t screen_showing() { return read_game(screen_state); }

// Waits up to `seconds` for `done`; polls every 10 ms.
template <typename Done>
bool wait_until(Done done, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (done()) return true;
        wait_ms(10);
    }
    return done();
}

bool wait_for_screen(int32_t state, int seconds) {
    return wait_until([state] { return screen_showing() == state; }, seconds);
}

// Every binding's hold counter back at zero: the game has seen the pad let go.
bool all_let_go() {
    for (int32_t i = 0; i < ACTION_COUNT; ++i) {
        if (read_game(joy_hold[i]) != 0) return false;
    }
    return true;
}

bool popups_booked() {
    for (int32_t i = 0; i < POPUP_SLOTS; ++i) {
        if (read_game(popup_timer[i]) > 0 && read_game(popup_value[i]) > 0) return false;
    }
    return true;
}

void report(const char* line) {
    std::printf("pad player: %s\n", line);
    std::fflush(stdout);
}

// The test script stops waiting at once on a line like this.
void failed(const char* line) {
    std::printf("pad player: FAILED: %s\n", line);
    std::fflush(stdout);
}

struct Pad {
    SDL_Joystick* handle = nullptr;
    SDL_JoystickID id = -1;

    bool plug_in() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "scripted pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        handle = SDL_JoystickOpen(index);
        if (!handle) return false;
        id = SDL_JoystickInstanceID(handle);
        return true;
    }
    void pull_out() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        SDL_JoystickClose(handle);
        handle = nullptr;
    }
    // Holds a button or pushes an axis until the game shows `took`, then lets go and waits
    // until the game has seen it let go (in play: every hold counter at zero).
    template <typename Took>
    bool hold(int button, Took took, int seconds = 20) {
        SDL_JoystickSetVirtualButton(handle, button, 1);
        const bool ok = wait_until(took, seconds);
        SDL_JoystickSetVirtualButton(handle, button, 0);
        return ok && let_go();
    }
    template <typename Took>
    bool hold_axis(int axis, Sint16 value, Took took, int seconds = 20) {
        SDL_JoystickSetVirtualAxis(handle, axis, value);
        const bool ok = wait_until(took, seconds);
        SDL_JoystickSetVirtualAxis(handle, axis, 0);
        return ok && let_go();
    }
    static bool let_go() {
        return screen_showing() != SCREEN_PLAYING || wait_until(all_let_go, 10);
    }
};

void play() {
    for (int i = 0; i < 600 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i) wait_ms(50);
    Pad pad;
    if (!pad.plug_in()) return failed("could not plug in a virtual pad");
    report("pad plugged in");

    // A through the intro pictures and the menu: Start Game, 40 Level, All Music.
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 1);
    const bool started = wait_for_screen(SCREEN_PLAYING, 60);
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 0);
    if (!started) return failed("no game started");
    report("game started");
    if (!Pad::let_go()) return failed("the game never saw A let go");

    for (int piece = 0; piece < 3; ++piece) {
        const int32_t column = read_game(piece_column);
        const int32_t turns = read_game(rotation_state);
        const uint32_t landed = read_game(pieces_locked);
        if (!pad.hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, [column] { return read_game(piece_column) < column; }))
            return failed("the piece did not move left");
        // A turn shows as a new rotation or, where the piece may not turn, as the refusal's flash.
        if (!pad.hold(SDL_CONTROLLER_BUTTON_B, [turns] {
                return read_game(rotation_state) != turns || read_game(turn_offset) != 0 || read_game(blocked_flash) != 0;
            }))
            return failed("the piece did not turn");
        if (!pad.hold_axis(SDL_CONTROLLER_AXIS_LEFTY, 32767, [landed] { return read_game(pieces_locked) > landed; }, 60))
            return failed("the piece pushed down did not land");
    }
    if (!wait_until(popups_booked, 20)) return failed("the pop-ups never booked their points");
    if (screen_showing() != SCREEN_PLAYING) return failed("the game stopped on its own");

    pad.pull_out();
    if (!wait_for_screen(SCREEN_PAUSED, 30)) return failed("unplugged, but the game played on");
    report("unplugged, game paused");

    // A second pad takes over: down to " Quit", then a button chooses it.
    Pad other;
    if (!other.plug_in()) return failed("could not plug in a second pad");
    if (!other.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, [] { return read_game(pause_selection) == 1; }))
        return failed("the pause menu did not move to Quit");
    const bool quit = other.hold(SDL_CONTROLLER_BUTTON_A, [] { return screen_showing() == SCREEN_SCORES; }, 30);
    if (!quit) return failed("the pause menu did not quit");
    report("at the score table");
}

}  // namespace

int main(int argc, char** argv) {
    std::thread hands(play);
    hands.detach();   // the main loop never returns; exit() ends the thread with the program
    return run_program(argc, argv);
}
