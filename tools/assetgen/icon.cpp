// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/icon.cpp: the desktop icon: a glowing T of four glass blocks with a soft halo
// on a transparent ground, drawn at each size the desktop asks for (no scaled copies) and
// written as PNG.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen/assetgen.h"

namespace {

constexpr int SUPERSAMPLES = 4;   // per axis: smooth block edges at the small sizes

// The T in the unit square: three blocks in a row and one under the middle.
constexpr double BLOCK = 0.29;
constexpr double GAP = 0.02;
constexpr double ORIGIN_X = (1.0 - (3 * BLOCK + 2 * GAP)) / 2;
constexpr double ORIGIN_Y = (1.0 - (2 * BLOCK + GAP)) / 2;
constexpr int CELLS[4][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}};

struct Rgba {
    double r, g, b, a;
};

// Brightness 0..1 inside a block (x, y in 0..1): bright rim, glassy middle with a highlight
// towards the top left.
double block_brightness(double x, double y) {
    const double edge = std::fmin(std::fmin(x, 1.0 - x), std::fmin(y, 1.0 - y));
    const double rim = edge < 0.1 ? 1.0 - edge * 3.0 : 0.0;
    const double glass = 0.35 + 0.45 * std::exp(-((x - 0.3) * (x - 0.3) + (y - 0.3) * (y - 0.3)) * 6.0);
    return std::fmin(1.0, std::fmax(rim, glass));
}

// Deep violet to a cyan-white glow.
Rgba block_colour(double t) { return {(40 + 150 * t * t) / 255, (20 + 235 * t) / 255, (110 + 145 * t) / 255, 1.0}; }

// Distance from (x, y) to the nearest block, 0 inside one.
double distance_to_t(double x, double y) {
    double nearest = 1e9;
    for (const auto& cell : CELLS) {
        const double left = ORIGIN_X + cell[0] * (BLOCK + GAP);
        const double top = ORIGIN_Y + cell[1] * (BLOCK + GAP);
        const double dx = std::fmax(std::fmax(left - x, x - (left + BLOCK)), 0.0);
        const double dy = std::fmax(std::fmax(top - y, y - (top + BLOCK)), 0.0);
        nearest = std::fmin(nearest, std::hypot(dx, dy));
    }
    return nearest;
}

// Colour at one point of the unit square, with straight (not premultiplied) alpha.
Rgba icon_point(double x, double y) {
    for (const auto& cell : CELLS) {
        const double u = (x - (ORIGIN_X + cell[0] * (BLOCK + GAP))) / BLOCK;
        const double v = (y - (ORIGIN_Y + cell[1] * (BLOCK + GAP))) / BLOCK;
        if (u >= 0 && u < 1 && v >= 0 && v < 1) return block_colour(block_brightness(u, v));
    }
    // The halo fades out within HALO_REACH, so the corners stay fully see-through.
    constexpr double HALO_REACH = 0.1;
    const double fade = std::fmax(0.0, 1.0 - distance_to_t(x, y) / HALO_REACH);
    const double halo = 0.55 * fade * fade * fade;
    return {0.35, 0.85, 1.0, halo};
}

std::vector<unsigned char> draw_icon(int size) {
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < SUPERSAMPLES; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
                    const Rgba c = icon_point((px + (sx + 0.5) / SUPERSAMPLES) / size,
                                              (py + (sy + 0.5) / SUPERSAMPLES) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            unsigned char* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            const double n = SUPERSAMPLES * SUPERSAMPLES;
            const double alpha = a / n;
            auto channel = [&](double sum) {
                return static_cast<unsigned char>(a > 0 ? std::lround(std::fmin(1.0, sum / a) * 255) : 0);
            };
            out[0] = channel(r);
            out[1] = channel(g);
            out[2] = channel(b);
            out[3] = static_cast<unsigned char>(std::lround(alpha * 255));
        }
    }
    return rgba;
}

bool write_png(const std::string& path, int size, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * size * 4]);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

}  // namespace

const int ICON_SIZES[ICON_SIZE_COUNT] = {48, 64, 128, 256};

bool generate_icons(const std::string& directory) {
    if (!make_directory_tree(directory)) return false;
    for (int size : ICON_SIZES) {
        const std::string path = directory + "/kolvane3000-" + std::to_string(size) + ".png";
        if (!write_png(path, size, draw_icon(size))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
