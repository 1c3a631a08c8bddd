// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_scene_fixture.h: a real OpenGL context (GLUT window under Xvfb) for the scene
// tests, the game display's state before its background stage, fixed inputs (clock, generator,
// spectrum, track tags) and read-back helpers.
#pragma once
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/gl_test_window.h"
#include "audio/game_audio.h"
#include "game/game_state.h"
#include "gfx/draw_buffers.h"
#include "gfx/level_scenes.h"
#include "gfx/meshes.h"
#include "gfx/scene.h"
#include "gfx/textures.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"

// One window per process, shared with the other graphics tests of the program; the stand-in
// textures are made the first time a scene test runs.
inline void scene_gl_context() {
    static bool made = false;
    if (made) return;
    made = true;
    gltest::ensure_window("test_gfx", "scene tests", 1024, 768);
    // Ten small grey textures, a different grey per slot, standing in for the procedural ones.
    glGenTextures(PROCEDURAL_TEXTURE_COUNT, procedural_textures);
    for (int slot = 0; slot < PROCEDURAL_TEXTURE_COUNT; ++slot) {
        uint8_t pixels[8 * 8 * 3];
        std::memset(pixels, 96 + 16 * slot, sizeof pixels);
        glBindTexture(GL_TEXTURE_2D, procedural_textures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A frame of the whole window, looked up by unit-square position.
struct Picture : gltest::Frame {
    const uint8_t* at(double fx, double fy) const {   // unit-square position, y upwards
        int x = static_cast<int>(fx * width);
        int y = static_cast<int>(fy * height);
        if (x >= width) x = width - 1;
        if (y >= height) y = height - 1;
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

inline Picture read_back_buffer() {
    Picture p;
    static_cast<gltest::Frame&>(p) = gltest::read_frame();
    return p;
}

// For a person to look at: <build>/test-output/<name>.ppm.
inline void save_picture(const Picture& p, const std::string& name) { gltest::save_screenshot(p, name); }

// A fixed spectrum the tests fill.
inline float test_spectrum[SCENE_SPECTRUM_BINS];
inline const float* fixed_spectrum() { return test_spectrum; }

// Fixed track tags the tests fill; an empty name means the frame is missing.
struct TestTags {
    std::string title, artist, comment;
    bool has_title = false, has_artist = false, has_comment = false;
    int32_t comment_length = 0;
};
inline TestTags test_tags;
inline bool fixed_tags(const char* frame, char* out, int32_t out_size, int32_t* ticker_length) {
    *ticker_length = 0;
    const std::string* text = nullptr;
    if (std::strcmp(frame, "TIT2") == 0 && test_tags.has_title) text = &test_tags.title;
    if (std::strcmp(frame, "TPE1") == 0 && test_tags.has_artist) text = &test_tags.artist;
    if (std::strcmp(frame, "COMM") == 0 && test_tags.has_comment) {
        text = &test_tags.comment;
        *ticker_length = test_tags.comment_length;
    }
    if (text == nullptr || out_size < 1) return false;
    std::snprintf(out, static_cast<size_t>(out_size), "%s", text->c_str());
    return true;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        message_boxes_enabled = false;
        scene_gl_context();
        saved_spectrum_source = spectrum_source;
        saved_tag_source = track_tag_source;
        spectrum_source = fixed_spectrum;
        track_tag_source = fixed_tags;
        std::memset(test_spectrum, 0, sizeof test_spectrum);
        std::memset(spectrum_peaks, 0, sizeof(float) * SCENE_SPECTRUM_BINS);
        test_tags = TestTags();
        screen_state = SCREEN_PLAYING;
        set_clock(12345);
        level = 1;
        random_state = 1;
    }
    void TearDown() override {
        spectrum_source = saved_spectrum_source;
        track_tag_source = saved_tag_source;
    }

    static void set_clock(uint32_t ms) {
        screen_time = ms;
        screen_time_f = static_cast<float>(ms);
    }

    // The state the game display leaves before draw_scene: a black picture, the unit square,
    // lighting with light 0, texturing, depth test and depth writes on.
    static void prepare_frame() {
        stream_picture_done();
        glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, 0.999, 0, 0.999);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // One background stage with the current inputs; the peaks and the generator are reset so
    // that two calls see the same inputs.
    static Picture draw_fresh_scene() {
        prepare_frame();
        draw_scene();
        return read_back_buffer();
    }

    const float* (*saved_spectrum_source)() = nullptr;
    bool (*saved_tag_source)(const char*, char*, int32_t, int32_t*) = nullptr;
};
