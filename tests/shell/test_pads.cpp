// SPDX-License-Identifier: GPL-3.0-or-later
// tests/shell/test_pads.cpp: pads through SDL's virtual joysticks: plugged in and out while the
// game runs, the standard layout and plain joysticks, two pads together, the key page's capture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/screen_state.h"
#include "base/settings.h"
#include "frontend/key_config.h"
#include "frontend/menu.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"
#include "shell/pads.h"

namespace {

// A pad with no hardware: SDL's virtual joystick, with a handle of the test's own to move it.
struct VirtualPad {
    // SDL's instance ID stays with a device for as long as it is attached, while its device index
    // shifts as others come and go, so detach() searches by this.
    SDL_JoystickID id = -1;
    SDL_Joystick* handle = nullptr;

    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only
    // this helper, not the test that called it.
    void attach(bool controller, int axes, int buttons) {
        SDL_VirtualJoystickDesc desc;
        // Clears the fields not set below, among them callback pointers that SDL would otherwise
        // read as garbage.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.name = controller ? "virtual game pad" : "virtual plain stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Confirms that SDL sorted the device as asked, since the standard layout and the plain
        // one are tested through this difference.
        ASSERT_EQ(SDL_IsGameController(index) == SDL_TRUE, controller);
        handle = SDL_JoystickOpen(index);
        ASSERT_NE(handle, nullptr);
        id = SDL_JoystickInstanceID(handle);
    }
    // SDL holds the new value back until its next joystick update, so a press or push shows up at
    // a later poll, not at once.
    void press(int button, bool down) { SDL_JoystickSetVirtualButton(handle, button, down ? 1 : 0); }
    void push(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(handle, axis, value); }
    // Clearing the handle makes a second call return at once, which TearDown relies on after tests
    // that have already unplugged a pad.
    void detach() {
        if (!handle) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        SDL_JoystickClose(handle);
        handle = nullptr;
    }
};

// Sized to SDL's whole controller enums, so that every enum value the tests pass to press() or
// push() is a valid raw index on the virtual pad.
constexpr int PAD_AXES = SDL_CONTROLLER_AXIS_MAX;
constexpr int PAD_BUTTONS = SDL_CONTROLLER_BUTTON_MAX;

// The callback is a plain function and leaves its result in globals. SetUp clears the count but
// not `delivered`, which keeps the last state until another poll delivers one.
int polls_delivered = 0;
PadState delivered{};
void record_poll(unsigned int buttons, int x, int y, int z) {
    ++polls_delivered;
    delivered = {buttons, x, y, z};
}

struct Pads : ::testing::Test {
    VirtualPad first, second;

    void SetUp() override {
        ASSERT_TRUE(start_pads());
        // Pad counts below are absolute, so a real pad connected to the machine fails the test
        // here.
        ASSERT_EQ(open_pad_count(), 0);
        polls_delivered = 0;
        set_default_settings();
        // Lets the step loop poll the virtual pads by itself, so play_ms() needs no poll_pads()
        // beside it.
        force_joystick_poll = poll_pads;
        joy_poll_steps = 0;
    }
    // The pads go first and the callback is cleared, so the final poll takes in the removals
    // without calling into the game. The screen is reset last because that poll can still turn a
    // playing screen into a paused one.
    void TearDown() override {
        first.detach();
        second.detach();
        set_pad_callback(nullptr);
        poll_pads();
        stop_pads();
        screen_state = SCREEN_INTRO;
    }
    // Runs `ms` milliseconds of the playing screen through the frame driver's step loop.
    static void play_ms(uint32_t ms) {
        // The old time must be saved before the clock moves, as the pair marks the span to run:
        // after start_playing(), play_ms(300) gives 0 to 300, and play_ms(400) then gives 300 to
        // 700.
        prev_screen_time = screen_time;
        screen_time += ms;
        run_game_steps();
    }
    static void start_playing() {
        new_game();
        screen_state = SCREEN_PLAYING;
        screen_time = prev_screen_time = 0;
        set_pad_callback(game_joystick);
    }
};

}  // namespace

TEST_F(Pads, APadPluggedInMidGameMovesThePieceAndFiresTheSpecial) {
    start_playing();
    play_ms(300);
    const int32_t column = piece_column;
    // No poll comes between plugging in and pressing, so the next play_ms() has to both open the
    // pad and act on the held button.
    first.attach(true, PAD_AXES, PAD_BUTTONS);
    first.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    play_ms(400);
    EXPECT_EQ(open_pad_count(), 1);
    EXPECT_LT(piece_column, column);

    first.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    // Filled by hand so that a single press is enough; the bar back at 0 shows that the special
    // fired.
    power_bar = POWER_FULL;
    first.press(SDL_CONTROLLER_BUTTON_X, true);   // button mask 4: Special by default
    play_ms(300);
    EXPECT_EQ(power_bar, 0);
    EXPECT_NE(board_flip, 0);   // the board turns over for ball play
}

TEST_F(Pads, UnpluggingAPadPausesOnlyARunningGame) {
    const int32_t cases[][2] = {
        {SCREEN_PLAYING, SCREEN_PAUSED},
        {SCREEN_PAUSED, SCREEN_PAUSED},
        {SCREEN_MENU, SCREEN_MENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        start_playing();
        first.attach(true, PAD_AXES, PAD_BUTTONS);
        poll_pads();
        ASSERT_EQ(open_pad_count(), 1);
        // Set only after the pad is open, so that the poll that notices the removal is the one
        // that meets this screen.
        screen_state = c[0];
        first.detach();
        poll_pads();
        EXPECT_EQ(open_pad_count(), 0);
        EXPECT_EQ(screen_state, c[1]);
    }
}

// A pad's state reaches the callback as the buttons mask and the three axes the game reads.
TEST_F(Pads, StandardLayoutAndPlainJoysticks) {
    struct Input { int button; int axis; Sint16 value; };
    struct Case { const char* what; bool controller; Input input; PadState expect; };
    // Zero cannot mark an unused input, because button 0 (A) and axis 0 (left stick X) are both
    // real.
    constexpr int NONE = -1;
    // Button n arrives as bit n, while the d-pad arrives as full axis values with no button bits.
    // Axes scale to 1000 at either end and drop the fraction: 20000 * 1000 / 32767 is 610.4, so
    // 610. Positive y is down.
    const Case cases[] = {
        {"A", true, {SDL_CONTROLLER_BUTTON_A, NONE, 0}, {1, 0, 0, 0}},
        {"B", true, {SDL_CONTROLLER_BUTTON_B, NONE, 0}, {2, 0, 0, 0}},
        {"X", true, {SDL_CONTROLLER_BUTTON_X, NONE, 0}, {4, 0, 0, 0}},
        {"Start", true, {SDL_CONTROLLER_BUTTON_START, NONE, 0}, {1u << 6, 0, 0, 0}},
        {"d-pad left", true, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, NONE, 0}, {0, -1000, 0, 0}},
        {"d-pad down", true, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, NONE, 0}, {0, 0, 1000, 0}},
        {"stick right", true, {NONE, SDL_CONTROLLER_AXIS_LEFTX, 32767}, {0, 1000, 0, 0}},
        {"stick up", true, {NONE, SDL_CONTROLLER_AXIS_LEFTY, -32768}, {0, 0, -1000, 0}},
        {"stick half down", true, {NONE, SDL_CONTROLLER_AXIS_LEFTY, 16384}, {0, 0, 500, 0}},
        {"right stick down", true, {NONE, SDL_CONTROLLER_AXIS_RIGHTY, 32767}, {0, 0, 0, 1000}},
        {"plain button 4", false, {4, NONE, 0}, {1u << 4, 0, 0, 0}},
        {"plain third axis", false, {NONE, 2, -32768}, {0, 0, 0, -1000}},
        {"plain first axis", false, {NONE, 0, 20000}, {0, 610, 0, 0}},
    };
    set_pad_callback(record_poll);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.controller) {
            first.attach(true, PAD_AXES, PAD_BUTTONS);
        } else {
            // Three axes and five buttons are just enough for the highest plain indexes used, axis
            // 2 and button 4.
            first.attach(false, 3, 5);
        }
        if (c.input.button != NONE) first.press(c.input.button, true);
        if (c.input.axis != NONE) first.push(c.input.axis, c.input.value);
        polls_delivered = 0;
        poll_pads();
        EXPECT_EQ(polls_delivered, 1);
        EXPECT_EQ(delivered.buttons, c.expect.buttons);
        EXPECT_EQ(delivered.x, c.expect.x);
        EXPECT_EQ(delivered.y, c.expect.y);
        EXPECT_EQ(delivered.z, c.expect.z);
        first.detach();
        // Lets the removal be noticed before the next case plugs in its own pad.
        poll_pads();
    }
}

TEST_F(Pads, NoPadNoPoll) {
    set_pad_callback(record_poll);
    for (int i = 0; i < 5; ++i) poll_pads();
    EXPECT_EQ(polls_delivered, 0);
}

// Two pads make one state per poll: buttons of both, each axis from the pad pushed furthest.
TEST_F(Pads, ASecondPadPlaysAlongside) {
    set_pad_callback(record_poll);
    first.attach(true, PAD_AXES, PAD_BUTTONS);
    second.attach(false, 3, 5);
    first.push(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    first.press(SDL_CONTROLLER_BUTTON_A, true);
    second.push(0, 30000);
    second.push(1, 32767);
    second.press(1, true);
    poll_pads();
    EXPECT_EQ(open_pad_count(), 2);
    EXPECT_EQ(polls_delivered, 1);
    // A on the first pad is bit 0 and raw button 1 on the second is bit 1: 1 | 2 = 3.
    EXPECT_EQ(delivered.buttons, 3u);
    // The push of 30000 outweighs -20000 and is taken alone, not summed: 30000 * 1000 / 32767 is
    // 915.6, cut to 915.
    EXPECT_EQ(delivered.x, 915);
    EXPECT_EQ(delivered.y, 1000);

    first.detach();   // the other pad plays on
    poll_pads();
    EXPECT_EQ(open_pad_count(), 1);
    EXPECT_EQ(delivered.buttons, 2u);
    EXPECT_EQ(delivered.x, 915);
}

TEST_F(Pads, APadsButtonCapturedOnTheKeyPageIsSaved) {
    char pattern[] = "/tmp/k3pads.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    // The settings file is written to the current directory, so the test works in a temporary one.
    ASSERT_EQ(chdir(dir.c_str()), 0);

    screen_state = SCREEN_MENU;
    set_pad_callback(menu_joystick);
    menu_item = 10 + ACTION_ROTATE_R;
    capturing_binding = 1;
    capture_poll_count = 0;
    first.attach(true, PAD_AXES, PAD_BUTTONS);
    first.press(SDL_CONTROLLER_BUTTON_Y, true);
    // Capture may need more than one poll; the limit of four keeps a capture that never ends from
    // hanging the test.
    for (int poll = 0; poll < 4 && capturing_binding; ++poll) poll_pads();
    EXPECT_EQ(capturing_binding, 0);
    EXPECT_EQ(settings.joy_binding[ACTION_ROTATE_R], 8u);   // "B03"

    save_settings();
    std::ifstream in(dir + "/" + SETTINGS_FILE_NAME, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The file is a plain image of the struct, which is why offsetof can find the binding in it.
    ASSERT_EQ(bytes.size(), sizeof(Settings));
    const size_t at = offsetof(Settings, joy_binding) + 4 * ACTION_ROTATE_R;
    // Bindings take four bytes, lowest first, so Y (button 3, mask 1 << 3 = 8) is stored as 8, 0,
    // 0, 0.
    EXPECT_EQ(bytes[at], 8);
    EXPECT_EQ(bytes[at + 1] | bytes[at + 2] | bytes[at + 3], 0);

    ASSERT_EQ(chdir(old_cwd), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}
