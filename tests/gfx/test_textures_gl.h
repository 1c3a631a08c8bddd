// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_textures_gl.h: what the graphics tests share: one real GLUT window per test
// program (run under Xvfb), pixel read-back, small JPEG files written with libjpeg, a temporary
// working directory with a Data/GFX tree, a clock the test sets, and screenshots for a person.
#pragma once
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../common/gl_test_window.h"
#include "base/platform.h"
#include "base/screen_state.h"

namespace gfxtest {

constexpr int WINDOW_SIZE = 512;

// The window is made once per process; every test draws into it.
inline void ensure_window() {
    gltest::ensure_window("test_gfx", "kolvane 3000 graphics tests", WINDOW_SIZE, WINDOW_SIZE);
}

// The time the screen clock reads in tests.
inline uint32_t& fake_now() {
    static uint32_t now = 100000;
    return now;
}
inline uint32_t read_fake_now() { return fake_now(); }

using gltest::Frame;
using gltest::Rgb;
using gltest::save_screenshot;

inline Frame read_frame(GLenum buffer = GL_BACK) { return gltest::read_frame(WINDOW_SIZE, WINDOW_SIZE, buffer); }

// Writes a baseline JPEG; pixel(x, y, out) fills `components` bytes (R, G, B or grey).
inline bool write_jpeg(const std::string& path, int width, int height, int components,
                       const std::function<void(int, int, uint8_t*)>& pixel, int quality = 100) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (components == 3) {
        // No chroma subsampling, so solid colour areas come back nearly exact.
        for (int i = 0; i < 3; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<size_t>(x) * components]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

inline bool write_solid_jpeg(const std::string& path, int width, int height, uint8_t r, uint8_t g,
                             uint8_t b) {
    return write_jpeg(path, width, height, 3, [=](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    });
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A window, a fresh temporary working directory with Data/GFX, and the clock under the test's
// control. Dialogs are off so nothing ever waits.
class GlTest : public ::testing::Test {
protected:
    std::string old_cwd;
    std::string root;

    void SetUp() override {
        message_boxes_enabled = false;
        ensure_window();
        elapsed_time_source = read_fake_now;
        install_screen_callbacks = nullptr;
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        old_cwd = buffer;
        char pattern[] = "/tmp/k3gfx.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(chdir(root.c_str()), 0);
        ASSERT_EQ(mkdir("Data", 0755), 0);
        ASSERT_EQ(mkdir("Data/GFX", 0755), 0);
        glViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Title, logo, partner, both character sets and `levels` level pictures, each small and of
    // its own size so a test can tell which file a texture came from.
    static void write_data_set(int levels) {
        ASSERT_TRUE(write_solid_jpeg("Data/GFX/Kolvane3000.jpg", 44, 20, 200, 200, 200));
        ASSERT_TRUE(write_solid_jpeg("Data/GFX/Qorb.jpg", 64, 32, 200, 120, 40));
        ASSERT_TRUE(write_solid_jpeg("Data/GFX/Varnok.jpg", 30, 30, 40, 120, 200));
        char path[64];
        for (int i = 0; i < 17; ++i) {
            std::snprintf(path, sizeof path, "Data/GFX/driller%02d.jpg", i);
            ASSERT_TRUE(write_solid_jpeg(path, 8 + i, 8, 255, 0, 0));
            std::snprintf(path, sizeof path, "Data/GFX/piller%02d.jpg", i);
            ASSERT_TRUE(write_solid_jpeg(path, 40 + i, 8, 0, 0, 255));
        }
        for (int i = 0; i < levels; ++i) {
            std::snprintf(path, sizeof path, "Data/GFX/lvl%02d.jpg", i);
            ASSERT_TRUE(write_solid_jpeg(path, 10 + i, 6, 100, 100, 100));
        }
    }
};

// Sets an orthographic unit square like the game's screens and clears to black.
inline void begin_unit_square() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 0.999, 0.0, 0.999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace gfxtest
