// SPDX-License-Identifier: GPL-3.0-or-later
// tests/frontend/frontend_fixture.h: what the front-end tests share: one real GLUT window per
// test program (run under Xvfb), the screen clock under the test's control, a record of the
// interface sounds, small textures of our own, a temporary working directory for the score and
// settings files, and pixel read-back with screenshots for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../common/gl_test_window.h"
#include "audio/game_audio.h"
#include "frontend/key_config.h"
#include "frontend/menu.h"
#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/textures.h"
#include "base/display_modes.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace fetest {

constexpr int WINDOW_SIZE = 400;

inline uint32_t& fake_now() {
    static uint32_t now = 0;
    return now;
}
inline uint32_t read_fake_now() { return fake_now(); }

inline std::vector<NamedSample>& sounds() {
    static std::vector<NamedSample> played;
    return played;
}
inline void record_sound(NamedSample s) { sounds().push_back(s); }

// A 4 x 4 texture of one colour.
inline uint32_t solid_texture(uint8_t r, uint8_t g, uint8_t b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    uint8_t pixels[4 * 4 * 3];
    for (int i = 0; i < 16; ++i) {
        pixels[i * 3] = r;
        pixels[i * 3 + 1] = g;
        pixels[i * 3 + 2] = b;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

inline ImageTexture picture(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    return ImageTexture{w, h, 4, 4, static_cast<int32_t>(solid_texture(r, g, b))};
}

// The window and the fixed render state the game's set-up leaves: light 0 along -z with black
// ambient, texturing on. Made once per process; every test draws into it.
inline void ensure_window() {
    static bool made = false;
    if (made) return;
    made = true;
    gltest::ensure_window("test_frontend", "kolvane 3000 front-end tests", WINDOW_SIZE, WINDOW_SIZE);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float along_z[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_POSITION, along_z);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot)
        procedural_textures[slot] = solid_texture(static_cast<uint8_t>(120 + 12 * slot), 200,
                                                  static_cast<uint8_t>(255 - 10 * slot));
    title_image = picture(44, 20, 220, 220, 220);
    intro_images[0] = picture(64, 32, 200, 120, 40);
    intro_images[1] = picture(30, 30, 40, 120, 200);
}

using gltest::Frame;
using gltest::save_screenshot;

// Reading a picture back ends it, as the swap does in the game: the next one writes its vertices
// from the start of the stream buffer's next region.
inline Frame read_frame() {
    Frame f = gltest::read_frame(WINDOW_SIZE, WINDOW_SIZE);
    stream_picture_done();
    return f;
}

// Fresh front-end state before every test, in a temporary working directory.
class FrontendTest : public ::testing::Test {
protected:
    std::string old_cwd;
    std::string root;

    void SetUp() override {
        message_boxes_enabled = false;
        ensure_window();
        glViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
        elapsed_time_source = read_fake_now;
        install_screen_callbacks = nullptr;
        interface_sound_hook = record_sound;
        sounds().clear();
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        old_cwd = buffer;
        char pattern[] = "/tmp/k3front.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(chdir(root.c_str()), 0);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

        set_default_settings();
        settings.window_width = 1024;
        settings.window_height = 768;
        settings.fullscreen = 0;
        set_default_score_table();
        levels_unlocked = 40;
        level_count = 40;
        menu_item = 0;
        res_choice = 0;
        capturing_binding = 0;
        capture_poll_count = 0;
        std::memset(joy_hold, 0, sizeof joy_hold);
        score = 0;
        level = 1;
        std::memcpy(entry_name, "   ", 4);
        name_cursor = 0;
        display_mode_count = 3;
        display_modes[0] = ModeSize{800, 600};
        display_modes[1] = ModeSize{1024, 768};
        display_modes[2] = ModeSize{1280, 1024};
        screen_state = SCREEN_MENU;
        set_clock(1000);
    }
    void TearDown() override {
        interface_sound_hook = nullptr;
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The clock as a display callback would leave it: the screen entered at 0, now at `ms`.
    static void set_clock(uint32_t ms) {
        screen_time_base = 0;
        prev_screen_time = ms;
        screen_time = ms;
        screen_time_f = static_cast<float>(ms);
        fake_now() = ms;
    }

    // The one sound a step played, or NAMED_SAMPLE_COUNT for none (and fails on several).
    static NamedSample only_sound() {
        EXPECT_LE(sounds().size(), 1u);
        NamedSample s = sounds().empty() ? NAMED_SAMPLE_COUNT : sounds().back();
        sounds().clear();
        return s;
    }
};

}  // namespace fetest
