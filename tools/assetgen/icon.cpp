// tools/assetgen/icon.cpp: the desktop icon: a glowing T of four glass blocks on a transparent
// ground, written as a 48 x 48 XPM (plain text, no extra library needed).
#include <cmath>
#include <cstdio>
#include <string>

#include "assetgen/assetgen.h"

namespace {
constexpr int ICON_SIZE = 48;
constexpr int LEVELS = 16;   // shades of the block colour, '0'..'9' 'a'..'f'

char shade_symbol(int level) { return level < 10 ? static_cast<char>('0' + level) : static_cast<char>('a' + level - 10); }

// Brightness 0..1 of a block cell (x, y in 0..1 inside the block): bright rim, glassy middle
// with a highlight towards the top left.
double block_brightness(double x, double y) {
    const double edge = std::fmin(std::fmin(x, 1.0 - x), std::fmin(y, 1.0 - y));
    const double rim = edge < 0.12 ? 1.0 : 0.0;
    const double glass = 0.35 + 0.45 * std::exp(-((x - 0.3) * (x - 0.3) + (y - 0.3) * (y - 0.3)) * 6.0);
    return std::fmax(rim, glass);
}
}  // namespace

bool generate_icon(const std::string& path) {
    // The T: three blocks in a row and one under the middle, each 14 pixels with a gap of 1.
    const int block = 14, gap = 1;
    const int cells[4][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}};
    const int origin_x = (ICON_SIZE - (3 * block + 2 * gap)) / 2;
    const int origin_y = 9;
    std::string pixels(ICON_SIZE * ICON_SIZE, ' ');
    for (const auto& cell : cells) {
        for (int y = 0; y < block; ++y) {
            for (int x = 0; x < block; ++x) {
                const double b = block_brightness((x + 0.5) / block, (y + 0.5) / block);
                const int level = static_cast<int>(std::lround(b * (LEVELS - 1)));
                const int px = origin_x + cell[0] * (block + gap) + x;
                const int py = origin_y + cell[1] * (block + gap) + y;
                pixels[py * ICON_SIZE + px] = shade_symbol(level);
            }
        }
    }
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(f, "/* XPM */\nstatic char *kolvane3000[] = {\n\"%d %d %d 1\",\n\"  c None\",\n", ICON_SIZE,
                 ICON_SIZE, LEVELS + 1);
    for (int level = 0; level < LEVELS; ++level) {
        const double t = static_cast<double>(level) / (LEVELS - 1);
        // From deep violet to a cyan-white glow.
        const int r = static_cast<int>(40 + 150 * t * t);
        const int g = static_cast<int>(20 + 235 * t);
        const int b = static_cast<int>(110 + 145 * t);
        std::fprintf(f, "\"%c c #%02X%02X%02X\",\n", shade_symbol(level), r, g, b);
    }
    for (int y = 0; y < ICON_SIZE; ++y)
        std::fprintf(f, "\"%s\"%s\n", pixels.substr(y * ICON_SIZE, ICON_SIZE).c_str(), y + 1 < ICON_SIZE ? "," : "};");
    return std::fclose(f) == 0;
}
