// SPDX-License-Identifier: GPL-3.0-or-later
// tests/render/render_fixture.h: what the renderer tests share: one real GLUT window (run under
// Xvfb), plain white procedural textures so a block shows its material colour, character
// pictures of known colours, a game state set to a quiet known start, pixel read-back in the
// playing screen's unit square, and screenshots for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../common/gl_test_window.h"
#include "audio/game_audio.h"
#include "base/settings.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/meshes.h"
#include "gfx/scene.h"
#include "gfx/textures.h"
#include "render/board_renderer.h"
#include "render/hud.h"
#include "render/overlays.h"
#include "render/screen_effects.h"
#include "base/display_modes.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"

namespace rendertest {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// The colour of character picture n: red steps of 14 so a pixel names its picture.
inline int picture_red(int n) { return 8 + 14 * n; }
constexpr int PICTURE_GREEN = 40;

inline void make_white_texture(GLuint name, int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 255);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
}

// Textures like the game's own (patterns, xor, speckle, cloud) for the screenshots; the plain
// white ones keep a block's pixel equal to its material colour for the other tests.
inline void fill_textures(bool like_the_game) {
    std::vector<uint8_t> pixels(256 * 256 * 4);
    uint32_t speckle_state = 1;
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) {
        if (!like_the_game) {
            make_white_texture(procedural_textures[slot], slot == TEXTURE_SLOT_CLOUD ? CLOUD_SIZE : 4);
            continue;
        }
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const uint32_t xor_grey = static_cast<uint32_t>(((r ^ c) >> 2) + 192);
                uint32_t v = xor_grey;
                if (slot < PATTERN_COUNT) v = std::min(255u, xor_grey * pattern_table[slot][r / 32][c / 32] / 4);
                if (slot == TEXTURE_SLOT_SPECKLE) {
                    speckle_state = speckle_state * 1103515245u + 12345u;
                    v = ((speckle_state >> 16) & 0x7fff) < 16383 ? 255 : 208;
                }
                if (slot == TEXTURE_SLOT_CLOUD)
                    v = static_cast<uint32_t>(128.0f * cloud_noise((c + 144.0f) * 0.00125f, (r - 106.666664f) * 0.005f, 0.0f));
                uint8_t* p = &pixels[static_cast<size_t>(r * 256 + c) * 4];
                p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
                p[3] = 255;
            }
        glBindTexture(GL_TEXTURE_2D, procedural_textures[slot]);
        if (slot <= TEXTURE_SLOT_XOR) {
            // Mipmapped as the game makes them: the cubes show them minified.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 256, 256, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        } else {
            // The cloud is magnified smoothly, the speckle keeps its grains.
            const GLint filter = slot == TEXTURE_SLOT_CLOUD ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        if (slot == TEXTURE_SLOT_CLOUD) std::memcpy(cloud_pixels, pixels.data(), sizeof cloud_pixels);
    }
    if (!like_the_game) std::memset(cloud_pixels, 255, sizeof cloud_pixels);
}

// The window and the textures are made once per process; every test draws into them.
inline void ensure_graphics() {
    static bool made = false;
    if (made) return;
    made = true;
    gltest::ensure_window("test_render", "kolvane 3000 renderer tests", WIDTH, HEIGHT);

    GLuint names[PROCEDURAL_TEXTURE_COUNT];
    glGenTextures(PROCEDURAL_TEXTURE_COUNT, names);
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) procedural_textures[slot] = names[slot];
    fill_textures(false);

    for (int n = 0; n < CHARACTER_IMAGE_COUNT; ++n) {
        uint8_t* pixels = new uint8_t[16 * 16 * 3];
        for (int p = 0; p < 16 * 16; ++p) {
            pixels[p * 3 + 0] = 0;                                       // blue
            pixels[p * 3 + 1] = PICTURE_GREEN;                           // green
            pixels[p * 3 + 2] = static_cast<uint8_t>(picture_red(n));    // red
        }
        character_images[n] = make_picture_texture(pixels, 16, 16, 0, 0);
    }

    settings.window_width = WIDTH;
    settings.window_height = HEIGHT;
    settings.fullscreen = 1;
    create_screen_copy_texture();
}

// The fixed state that start-up leaves for every screen.
inline void set_start_state() {
    glViewport(0, 0, WIDTH, HEIGHT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_STIPPLE);
    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glEnable(GL_TEXTURE_2D);
    glLineWidth(1.0f);
    // A white light along -z until the board sets its own.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float along_z[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, along_z);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glNormal3f(0.0f, 0.0f, 1.0f);
}

// A quiet game: empty board, no timers, no piece, previews of shape 3, level 5, playing.
inline void reset_game_fields() {
    std::memset(board, 0, sizeof board);
    std::memset(cell_fade, 0, sizeof cell_fade);
    std::memset(cell_fade_value, 0, sizeof cell_fade_value);
    std::memset(piece_grid, 0, sizeof piece_grid);
    std::memset(particles, 0, sizeof particles);
    std::memset(spectrum_peaks, 0, sizeof(float) * 512);
    piece_row = 20;
    piece_column = 3;
    piece_type = 3;
    next_type = 3;
    second_type = 3;
    fall_delay = slide_offset = turn_offset = blocked_flash = spawn_timer = 0;
    score = 0;
    level = 5;
    lines_to_go = 2;
    lines_total = 0;
    pieces_locked = 1;
    power_bar = 0;
    rescue_available = 0;
    level_freeze = bar_full_hint = driller_hint = all_clear_timer = quadro_timer = effect_timer = 0;
    burst_timer = column_blast_timer = 0;
    burst_column = burst_row = column_blast_column = column_blast_row = 0;
    for (int c = 0; c < BOARD_COLUMNS; ++c) {
        shot_timer[c] = 0;
        shot_row[c] = -1;
    }
    board_flip = 0;
    play_mode = MODE_FALLING;
    ball_x = ball_y = ball_dx = paddle_x = 0.0f;
    ball_combo = 0;
    driller_x = driller_y = 0.0f;
    driller_facing = FACING_DOWN;
    driller_walking = 0;
    jump_timer = 0;
    driller_time = 15000;
    drill_combo = 0;
    pause_selection = 0;
    end_fade.store(0);
    piller_mode = 0;
    screen_state = SCREEN_PLAYING;
    screen_time = 0;
    screen_time_f = 0.0f;
    random_state = 12345;
}

// Sets the clock the renderers animate by.
inline void set_clock(uint32_t ms) {
    screen_time = ms;
    screen_time_f = static_cast<float>(ms);
}

using gltest::describe;
using gltest::Rgb;
using gltest::save_screenshot;

// The frame as drawn, looked up by unit-square position and by board cell.
struct Frame : gltest::Frame {
    Frame() = default;
    explicit Frame(gltest::Frame read) : gltest::Frame(std::move(read)) {}
    // A point of the unit square drawn with gluOrtho2D(0, 0.999, 0, 0.999).
    Rgb at(double ux, double uy) const { return at_unit(ux, uy); }
    // The centre of board cell (row, column) on the upright board.
    Rgb cell(int row, int column) const { return at(cell_screen_x(static_cast<float>(column)), cell_screen_y(static_cast<float>(row))); }
};

inline Frame read_frame() { return Frame(gltest::read_frame(WIDTH, HEIGHT)); }

// Each stage starts like the frame driver's: the unit square, the model-view matrix current.
inline void begin_stage() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 0.999, 0.0, 0.999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A black frame with a clear depth buffer and the start-up state.
inline void begin_frame() {
    stream_picture_done();
    set_start_state();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begin_stage();
}

// How many draws from the shared generator lie between two of its states (up to `limit`).
inline int draws_between(uint32_t from, uint32_t to, int limit = 200000) {
    const uint32_t saved = random_state;
    random_state = from;
    int found = -1;
    for (int n = 0; n <= limit; ++n) {
        if (random_state == to) {
            found = n;
            break;
        }
        next_random();
    }
    random_state = saved;
    return found;
}

// The six stages of a playing picture as the frame driver draws them, from the scene to the
// overlays that the game state calls for (the level picture and the logos left out: the test
// window has none); `feedback_wave` stands for the driver's random wave of screen feedback while
// no effect runs. Read the frame afterwards.
inline void draw_playing_picture(bool feedback_wave = false) {
    begin_frame();
    draw_scene();
    begin_stage();
    draw_board();
    begin_stage();
    draw_score_particles();
    begin_stage();
    if (board_flip != 0) draw_flip_flash();
    draw_hud();
    begin_stage();
    draw_interference();
    begin_stage();
    if (effect_timer != 0 || feedback_wave) draw_screen_feedback();
    if (screen_state != SCREEN_PLAYING) draw_pause_overlay();
    if (end_fade.load() != 0) draw_game_over_overlay();
    if (level_freeze > 0) draw_level_change_noise();
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        message_boxes_enabled = false;
        ensure_graphics();
        reset_game_fields();
        begin_frame();
    }
};

}  // namespace rendertest
