// SPDX-License-Identifier: GPL-3.0-or-later
// Bindings to action flags, the joystick's four-poll hold, the pause menu and quitting.
#include "game_fixture.h"

using GameInput = GameTest;

static std::vector<int32_t> raised_flags() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ACTION_COUNT; ++i) {
        if (action_flags[i]) out.push_back(i);
    }
    return out;
}

TEST_F(GameInput, KeysRaiseTheirBoundFlags) {
    struct Case { bool special; int key; std::vector<int32_t> flags; };
    const Case cases[] = {
        {true, 100, {ACTION_LEFT}},
        {true, 102, {ACTION_RIGHT}},
        {true, 103, {ACTION_DROP}},
        {true, 101, {ACTION_ROTATE_L}},
        {false, 'a', {ACTION_ROTATE_R}},
        {false, 's', {ACTION_SPECIAL}},
        {false, 'A', {}},            // letters are case-sensitive
        {false, 100, {}},            // the character 'd' is not the special key 100
        {true, 'a', {}},             // and a special key 97 is not the character a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::memset(action_flags, 0, sizeof action_flags);
        if (c.special) {
            game_special(c.key, 0, 0);
        } else {
            game_keyboard(static_cast<unsigned char>(c.key), 0, 0);
        }
        EXPECT_EQ(raised_flags(), c.flags);
    }
}

TEST_F(GameInput, TwoActionsOnOneKeyBothFire) {
    settings.key_binding[ACTION_DROP] = 0x80000000u | 'x';
    settings.key_binding[ACTION_SPECIAL] = 0x80000000u | 'x';
    game_keyboard('x', 0, 0);
    EXPECT_EQ(raised_flags(), (std::vector<int32_t>{ACTION_DROP, ACTION_SPECIAL}));
}

TEST_F(GameInput, EscapePausesExceptDuringTheFade) {
    game_keyboard(27, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_PAUSED);
    EXPECT_EQ(heard_values(CUE_LOWPASS), std::vector<int32_t>{1});

    screen_state = SCREEN_PLAYING;
    heard.clear();
    end_fade.store(500);
    game_keyboard(27, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_PLAYING);
    EXPECT_TRUE(heard.empty());
}

TEST_F(GameInput, PauseMenuKeys) {
    struct Case { int32_t selection; unsigned char key; int32_t screen; NamedSample sound; };
    const Case cases[] = {
        {0, 'q', SCREEN_PLAYING, SAMPLE_GLTCH02},   // any letter confirms "Resume"
        {0, 27, SCREEN_PLAYING, SAMPLE_GLTCH02},
        {1, 27, SCREEN_PLAYING, SAMPLE_GLTCH02},    // Escape always resumes
        {1, 'q', SCREEN_SCORES, SAMPLE_GLTCH01},    // any other key confirms " Quit"
        {1, ' ', SCREEN_SCORES, SAMPLE_GLTCH01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection << " " << int(c.key));
        SetUp();
        screen_state = SCREEN_PAUSED;
        pause_selection = c.selection;
        screen_time = 5000;
        game_keyboard(c.key, 0, 0);
        EXPECT_EQ(screen_state, c.screen);
        EXPECT_TRUE(heard_cue(CUE_SAMPLE, c.sound));
        EXPECT_EQ(heard_values(CUE_LOWPASS).front(), 0);
        if (c.screen == SCREEN_SCORES) {
            EXPECT_EQ(screen_time, 0u);   // quitting restarts the clock
            EXPECT_TRUE(heard_cue(CUE_STATIC, 0));
        }
        EXPECT_EQ(raised_flags(), std::vector<int32_t>{});   // a paused key is no game action
    }
}

TEST_F(GameInput, PauseMenuArrowsWhateverTheBindings) {
    settings.key_binding[ACTION_DROP] = 0x80000000u | 'j';
    screen_state = SCREEN_PAUSED;
    game_special(103, 0, 0);
    EXPECT_EQ(pause_selection, 1);
    game_special(103, 0, 0);   // no change, no sound
    game_special(100, 0, 0);   // other keys are ignored
    EXPECT_EQ(pause_selection, 1);
    game_special(101, 0, 0);
    EXPECT_EQ(pause_selection, 0);
    EXPECT_EQ(heard_values(CUE_SAMPLE), (std::vector<int32_t>{SAMPLE_GLTCH04, SAMPLE_GLTCH04}));
    EXPECT_EQ(screen_state, SCREEN_PAUSED);
}

TEST_F(GameInput, JoystickBindingEncoding) {
    struct Case { uint32_t binding; unsigned buttons; int x, y, z; bool holds; };
    const Case cases[] = {
        {0x80000000u, 0, -501, 0, 0, true},
        {0x80000000u, 0, -500, 0, 0, false},
        {0x80000001u, 0, 501, 0, 0, true},
        {0x80000002u, 0, 0, -900, 0, true},
        {0x80000003u, 0, 0, 900, 0, true},
        {0x80000004u, 0, 0, 0, -900, true},
        {0x80000005u, 0, 0, 0, 900, true},
        {0x80000005u, 0, 0, 900, 0, false},
        {0x80000006u, 0xffu, 1000, 1000, 1000, false},   // an unknown direction never matches
        {6, 4, 0, 0, 0, true},                          // any bit of the mask
        {6, 1, 0, 0, 0, false},
        {0, 0xffu, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.binding);
        EXPECT_EQ(joy_binding_holds(c.binding, c.buttons, c.x, c.y, c.z), c.holds);
    }
}

TEST_F(GameInput, JoystickActsAfterFourPolls) {
    for (int32_t poll = 1; poll <= 3; ++poll) {
        std::memset(action_flags, 0, sizeof action_flags);
        game_joystick(1, -1000, 0, 0);   // stick left and button 1 together
        EXPECT_EQ(raised_flags(), std::vector<int32_t>{});
    }
    game_joystick(1, -1000, 0, 0);
    EXPECT_EQ(raised_flags(), (std::vector<int32_t>{ACTION_LEFT, ACTION_ROTATE_L}));
    std::memset(action_flags, 0, sizeof action_flags);
    game_joystick(0, 0, 0, 0);       // a release starts the count again
    EXPECT_EQ(joy_hold[ACTION_LEFT], 0);
    game_joystick(0, -1000, 0, 0);
    EXPECT_EQ(raised_flags(), std::vector<int32_t>{});
}

TEST_F(GameInput, HeldStickMovesEverySecondPoll) {
    place_piece(0, 10, 6);
    fall_delay = 1 << 30;
    // The frame driver: a poll every 36 steps, each followed by its step.
    std::vector<int32_t> move_steps;
    for (int32_t s = 0; s < 36 * 12; ++s) {
        if (s % 36 == 0) game_joystick(0, -1000, 0, 0);
        const int32_t column = piece_column;
        step();
        if (piece_column != column) move_steps.push_back(s);
    }
    EXPECT_EQ(move_steps, (std::vector<int32_t>{36 * 3, 36 * 5, 36 * 7, 36 * 9, 36 * 11}));
}

TEST_F(GameInput, PausedJoystick) {
    screen_state = SCREEN_PAUSED;
    game_joystick(0, 0, 900, 0);     // down highlights " Quit"
    EXPECT_EQ(pause_selection, 1);
    game_joystick(0, 0, 0, -900);    // z up highlights "Resume"
    EXPECT_EQ(pause_selection, 0);
    game_joystick(8, 0, 0, 0);       // any button confirms
    EXPECT_EQ(screen_state, SCREEN_PLAYING);
    EXPECT_EQ(heard_values(CUE_SAMPLE),
              (std::vector<int32_t>{SAMPLE_GLTCH04, SAMPLE_GLTCH04, SAMPLE_GLTCH02}));

    screen_state = SCREEN_PAUSED;
    pause_selection = 1;
    game_joystick(2, 0, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);
}

// What the filter last heard: on (1) or off (0); -1 when nothing was asked.
static int32_t last_filter_request(const std::vector<int32_t>& requests) {
    return requests.empty() ? -1 : requests.back();
}

// Ball play, driller play and the screen effect muffle the music; leaving the game by the
// pause menu or by the end of the fade must not carry that into the menu and the next game.
TEST_F(GameInput, TheMuffledSoundNeverOutlivesTheGame) {
    enum Exit { QUIT_KEY, QUIT_STICK, FADE_ENDS };
    struct Case { int32_t mode; int32_t effect; Exit exit; };
    const Case cases[] = {
        {MODE_BALL, 0, QUIT_KEY},     {MODE_DRILLER, 0, QUIT_STICK}, {MODE_FALLING, 9000, QUIT_KEY},
        {MODE_BALL, 0, FADE_ENDS},    {MODE_FALLING, 9000, FADE_ENDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.effect << " " << c.exit);
        SetUp();
        play_mode = c.mode;
        board_flip = c.mode == MODE_BALL ? -1000 : 0;
        effect_timer = c.effect;
        if (c.exit == FADE_ENDS) {
            end_fade.store(1);
            step();
        } else {
            screen_state = SCREEN_PAUSED;
            pause_selection = 1;
            if (c.exit == QUIT_KEY) game_keyboard('q', 0, 0);
            if (c.exit == QUIT_STICK) game_joystick(1, 0, 0, 0);
        }
        EXPECT_EQ(screen_state, SCREEN_SCORES);
        EXPECT_EQ(last_filter_request(heard_values(CUE_LOWPASS)), 0);
    }
}

// Pausing muffles the music; resuming gives back the sound the game had before the pause.
TEST_F(GameInput, ResumingKeepsTheFilterThePlayNeeds) {
    struct Case { int32_t mode; int32_t effect; bool stick; int32_t filter; };
    const Case cases[] = {
        {MODE_FALLING, 0, false, 0}, {MODE_BALL, 0, false, 1}, {MODE_DRILLER, 0, true, 1},
        {MODE_FALLING, 500, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.effect << " " << c.stick);
        SetUp();
        play_mode = c.mode;
        effect_timer = c.effect;
        game_keyboard(27, 0, 0);
        ASSERT_EQ(screen_state, SCREEN_PAUSED);
        if (c.stick) {
            game_joystick(1, 0, 0, 0);
        } else {
            game_keyboard(27, 0, 0);
        }
        EXPECT_EQ(screen_state, SCREEN_PLAYING);
        EXPECT_EQ(last_filter_request(heard_values(CUE_LOWPASS)), c.filter);
    }
}

// When ball or driller play ends while a screen effect still runs, the effect keeps its
// muffled sound; when the effect ends during ball play, ball play keeps it.
TEST_F(GameInput, OverlappingMufflersEndTogether) {
    effect_timer = 5000;
    play_mode = MODE_DRILLER;
    driller_over = 1;
    step();
    EXPECT_EQ(play_mode, MODE_FALLING);
    EXPECT_EQ(last_filter_request(heard_values(CUE_LOWPASS)), 1);

    SetUp();
    play_mode = MODE_BALL;
    board_flip = -1000;
    ball_time = 15000;
    ball_x = 0.5f;
    ball_y = 0.5f;
    effect_timer = 1;
    step();
    EXPECT_EQ(play_mode, MODE_BALL);
    EXPECT_EQ(last_filter_request(heard_values(CUE_LOWPASS)), 1);
}

static uint32_t fake_clock_ms = 0;
static uint32_t read_fake_clock() { return fake_clock_ms; }

// A held Escape comes back from the system as release-and-press pairs in the same instant;
// those repeats neither resume nor pause again, while separate presses still toggle.
TEST_F(GameInput, HeldEscapeDoesNotFlickerThePause) {
    uint32_t (*const saved_source)() = elapsed_time_source;
    elapsed_time_source = read_fake_clock;
    fake_clock_ms = 5000;
    game_keyboard(27, 0, 0);
    ASSERT_EQ(screen_state, SCREEN_PAUSED);
    for (int repeat = 0; repeat < 20; ++repeat) {
        fake_clock_ms += repeat == 0 ? 600 : 33;
        game_keyboard_up(27, 0, 0);
        game_keyboard(27, 0, 0);
        EXPECT_EQ(screen_state, SCREEN_PAUSED);
    }
    fake_clock_ms += 40;
    game_keyboard_up(27, 0, 0);   // let go, then a press of its own resumes
    fake_clock_ms += 150;
    game_keyboard(27, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_PLAYING);
    fake_clock_ms += 700;
    game_keyboard_up(27, 0, 0);
    game_keyboard(27, 0, 0);      // a repeat while playing does not pause again
    EXPECT_EQ(screen_state, SCREEN_PLAYING);

    // Other keys' releases mean nothing; with no release seen at all presses toggle as ever.
    game_keyboard_up('a', 0, 0);
    fake_clock_ms += 300;
    game_keyboard(27, 0, 0);
    EXPECT_EQ(screen_state, SCREEN_PAUSED);
    elapsed_time_source = saved_source;
}

// A game whose window is hidden (made an icon, or wholly covered) pauses as Escape would, so
// it does not play on by itself; the player resumes from the pause menu.
TEST_F(GameInput, AHiddenWindowPausesTheGame) {
    struct Case { int32_t screen; int32_t fade; int status; int32_t expect; bool filter_on; };
    const Case cases[] = {
        {SCREEN_PLAYING, 0, 0, SCREEN_PAUSED, true},      // hidden
        {SCREEN_PLAYING, 0, 3, SCREEN_PAUSED, true},      // fully covered
        {SCREEN_PLAYING, 0, 1, SCREEN_PLAYING, false},    // shown again: nothing changes
        {SCREEN_PLAYING, 0, 2, SCREEN_PLAYING, false},    // partly covered: still playable
        {SCREEN_PLAYING, 400, 0, SCREEN_PLAYING, false},  // the end fade runs on
        {SCREEN_PAUSED, 0, 0, SCREEN_PAUSED, false},
        {SCREEN_MENU, 0, 0, SCREEN_MENU, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " " << c.fade << " " << c.status);
        SetUp();
        screen_state = c.screen;
        end_fade.store(c.fade);
        game_window_status(c.status);
        EXPECT_EQ(screen_state, c.expect);
        EXPECT_EQ(heard_cue(CUE_LOWPASS, 1), c.filter_on);
    }
}

// A game key held down when the game is paused keeps repeating; those repeats must not pick
// " Quit" (or "Resume") in the pause menu. A fresh press of the same key still does.
TEST_F(GameInput, AKeyHeldFromPlayChoosesNothingInThePauseMenu) {
    uint32_t (*const saved_source)() = elapsed_time_source;
    elapsed_time_source = read_fake_clock;
    fake_clock_ms = 20000;
    screen_state = SCREEN_PAUSED;
    pause_selection = 1;
    for (int repeat = 0; repeat < 5; ++repeat) {
        fake_clock_ms += 33;
        game_keyboard_up('a', 0, 0);
        game_keyboard('a', 0, 0);
        EXPECT_EQ(screen_state, SCREEN_PAUSED);
    }
    EXPECT_FALSE(heard_cue(CUE_SAMPLE, SAMPLE_GLTCH01));
    fake_clock_ms += 200;
    game_keyboard('a', 0, 0);
    EXPECT_EQ(screen_state, SCREEN_SCORES);

    // While playing, a held game key goes on repeating its action as the system delivers it.
    SetUp();
    fake_clock_ms += 1000;
    game_keyboard_up('a', 0, 0);
    game_keyboard('a', 0, 0);
    EXPECT_EQ(action_flags[ACTION_ROTATE_R], 1);
    elapsed_time_source = saved_source;
}
