// SPDX-License-Identifier: GPL-3.0-or-later
// tests/e2e/pad_player.cc: the real program (its whole start-up, window, screens and main loop)
// with a pair of scripted hands: a thread plugs in one of SDL's virtual pads once the game has
// started its pads, and plays through the intro, the menu and a game with it: it holds A until
// a game runs, moves and drops pieces, pulls the pad out (the game must pause), plugs in another
// and chooses " Quit" in the pause menu. It reports each stage on stdout for the test script.
// The thread only presses the pad; it reads the screen showing, never changes game state.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/screen_state.h"

int run_program(int argc, char** argv);

namespace {

void wait_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int32_t screen_showing() { return __atomic_load_n(&screen_state, __ATOMIC_RELAXED); }

bool wait_for_screen(int32_t state, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (screen_showing() == state) return true;
        wait_ms(50);
    }
    return false;
}

void report(const char* line) {
    std::printf("pad player: %s\n", line);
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
    void hold(int button, int ms) {
        SDL_JoystickSetVirtualButton(handle, button, 1);
        wait_ms(ms);
        SDL_JoystickSetVirtualButton(handle, button, 0);
        wait_ms(200);
    }
    void hold_axis(int axis, Sint16 value, int ms) {
        SDL_JoystickSetVirtualAxis(handle, axis, value);
        wait_ms(ms);
        SDL_JoystickSetVirtualAxis(handle, axis, 0);
        wait_ms(200);
    }
};

void play() {
    for (int i = 0; i < 600 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i) wait_ms(50);
    Pad pad;
    if (!pad.plug_in()) return report("could not plug in a virtual pad");
    report("pad plugged in");

    // A through the intro pictures and the menu: Start Game, 40 Level, All Music.
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 1);
    const bool started = wait_for_screen(SCREEN_PLAYING, 60);
    SDL_JoystickSetVirtualButton(pad.handle, SDL_CONTROLLER_BUTTON_A, 0);
    if (!started) return report("no game started");
    report("game started");
    wait_ms(500);

    for (int piece = 0; piece < 3; ++piece) {
        pad.hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 400);
        pad.hold(SDL_CONTROLLER_BUTTON_B, 200);
        pad.hold_axis(SDL_CONTROLLER_AXIS_LEFTY, 32767, 1500);   // push down until it lands
    }
    wait_ms(2500);   // the pop-ups book their points
    if (screen_showing() != SCREEN_PLAYING) return report("the game stopped on its own");

    pad.pull_out();
    if (!wait_for_screen(SCREEN_PAUSED, 5)) return report("unplugged, but the game played on");
    report("unplugged, game paused");

    // A second pad takes over: down to " Quit", then a button chooses it.
    Pad other;
    if (!other.plug_in()) return report("could not plug in a second pad");
    other.hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 400);
    SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_A, 1);
    const bool quit = wait_for_screen(SCREEN_SCORES, 5);
    SDL_JoystickSetVirtualButton(other.handle, SDL_CONTROLLER_BUTTON_A, 0);
    report(quit ? "at the score table" : "the pause menu did not quit");
}

}  // namespace

int main(int argc, char** argv) {
    std::thread hands(play);
    hands.detach();   // the main loop never returns; exit() ends the thread with the program
    return run_program(argc, argv);
}
