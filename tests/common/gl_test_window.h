// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/gl_test_window.h: the one GLUT window a test program draws into (run under Xvfb),
// the frame read back from it, and screenshots of a frame for a person to look at.
#pragma once
#include <GL/freeglut.h>

#include "build_dir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace gltest {

inline void no_display() {}

// Makes the test program's window, once per process. GLUT may be started only once, so when
// another fixture of the same program already made a window, that one is used as it is (its
// size included). Returns whether this call made the window.
inline bool ensure_window(const char* program, const char* title, int width, int height) {
    if (!glutGet(GLUT_INIT_STATE)) {
        static int argc = 1;
        static char name[64];
        std::snprintf(name, sizeof name, "%s", program);
        static char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
    }
    if (glutGetWindow() != 0) return false;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutCreateWindow(title);
    glutDisplayFunc(no_display);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    for (int i = 0; i < 10; ++i) glutMainLoopEvent();
    return true;
}

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
    int spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

inline std::string describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The frame as drawn: rows from the bottom, RGB.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    // The same, with a point off the frame moved to its nearest edge.
    Rgb at_pixel(int x, int y) const { return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1)); }
    int brightness(int x, int y) const { return at(x, y).sum(); }
    // A point of the unit square drawn with gluOrtho2D(0, 0.999, 0, 0.999).
    Rgb at_unit(double ux, double uy) const {
        return at_pixel(static_cast<int>(ux / 0.999 * width), static_cast<int>(uy / 0.999 * height));
    }
    bool operator==(const Frame& other) const { return rgb == other.rgb; }
    bool operator!=(const Frame& other) const { return rgb != other.rgb; }
};

// Reads `buffer` (the back buffer holds what was drawn until a swap) of the given size.
inline Frame read_frame(int width, int height, GLenum buffer = GL_BACK) {
    Frame f;
    f.width = width;
    f.height = height;
    f.rgb.resize(static_cast<size_t>(width) * height * 3);
    glFinish();
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    return f;
}

// The whole of the current window.
inline Frame read_frame() { return read_frame(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)); }

// Writes the frame as a binary PPM (top row first) to <build>/test-output/<name>.ppm.
inline void save_screenshot(const Frame& f, const std::string& name) {
    const std::string dir = testpaths::build_dir() + "/test-output";
    mkdir(dir.c_str(), 0755);
    std::FILE* out = std::fopen((dir + "/" + name + ".ppm").c_str(), "wb");
    if (out == nullptr) return;
    std::fprintf(out, "P6\n%d %d\n255\n", f.width, f.height);
    for (int y = f.height - 1; y >= 0; --y)
        std::fwrite(&f.rgb[static_cast<size_t>(y) * f.width * 3], 1, static_cast<size_t>(f.width) * 3, out);
    std::fclose(out);
}

}  // namespace gltest
