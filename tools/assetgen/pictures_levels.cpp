// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/pictures_levels.cpp: the forty level backgrounds: which painter, colours and
// variant each level gets, and the helpers the painters share.
#include "assetgen/picture_levels.h"
#include "assetgen/picture_set.h"

// Gives each level index its painter, colours and variant, and supplies measuring and finishing
// helpers. paint_level looks up the row in LEVELS, turns it into a LevelStyle with its own seed,
// runs the painter on the canvas and then lowers the mean brightness. frame_of sets the units
// painters work in: lengths are fractions of the picture height, with y growing downwards, and k
// scales pixel sizes chosen for 480 lines. Painters such as paint_dunes call vignette as their
// last step, so the brightness cap measures the darkened picture.
Frame frame_of(const Canvas& canvas) {
    Frame f;
    f.scale = float(canvas.height);
    f.half_width = float(canvas.width) * 0.5f / f.scale;
    f.px = 1.0f / f.scale;
    f.k = f.scale / 480.0f;
    return f;
}

void vignette(Canvas& canvas, float strength) {
    Frame f = frame_of(canvas);
    // Squared distance from the centre to a corner, so r2 reaches 1 in the corners and strength is
    // the share of light lost there. On a 4:3 canvas the middle of the top edge has r2 = 0.25 /
    // 0.694 = 0.36 and loses only 0.13 of strength.
    float corner2 = f.half_width * f.half_width + 0.25f;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float qx = (float(x) + 0.5f) * f.px - f.half_width, qy = (float(y) + 0.5f) * f.px - 0.5f;
            float r2 = (qx * qx + qy * qy) / corner2;
            canvas.at(x, y) = canvas.at(x, y) * (1.0f - strength * r2 * r2);
        }
}

float mean_luminance(const Canvas& canvas) {
    double sum = 0.0;
    // Clamped per pixel, so values pushed above 1 by added light count as plain white and can't
    // outweigh the rest.
    for (const Colour& c : canvas.pixels) sum += double(std::min(1.0f, std::max(0.0f, luminance(c))));
    return canvas.pixels.empty() ? 0.0f : float(sum / double(canvas.pixels.size()));
}

void cap_brightness(Canvas& canvas, float mean_cap) {
    float mean = mean_luminance(canvas);
    // A black or empty picture has mean 0 and leaves here for any cap of 0 or more, so the
    // division below never sees zero.
    if (mean <= mean_cap) return;
    float scale = mean_cap / mean;
    for (Colour& c : canvas.pixels) c = c * scale;
}

namespace {

// Three colours as hex values; paint_level converts them with hex_colour.
struct Palette {
    uint32_t dark, mid, bright;
};

constexpr Palette CYAN = {0x04122E, 0x1FA8FF, 0x9FF6FF};
constexpr Palette MAGENTA = {0x1A0630, 0xE0309F, 0xFFB0F0};
constexpr Palette EMBER = {0x240804, 0xFF5A1A, 0xFFD060};
constexpr Palette TOXIC = {0x041A0C, 0x39E06A, 0xD8FF80};
constexpr Palette VIOLET = {0x12082E, 0x8A4DFF, 0x7FF0FF};
constexpr Palette ICE = {0x06142A, 0x5AA0FF, 0xE8F4FF};
constexpr Palette REEF = {0x0A1420, 0x20D0C0, 0xFF7AB0};
constexpr Palette GOLD = {0x1A1004, 0xD09020, 0xFFF0B0};
constexpr Palette CRIMSON = {0x200408, 0xD01838, 0xFF9060};
constexpr Palette LAGOON = {0x021820, 0x0FB5A8, 0x9CFFE0};

struct LevelEntry {
    LevelPainter painter;
    Palette colours;
    int variant;
};

// Neighbouring levels never share a painter; the second twenty revisit most painters with another
// composition and other colours and bring four of their own.
constexpr LevelEntry LEVELS[LEVEL_PICTURES] = {
    {paint_nebula, VIOLET, 0},       {paint_circuit, LAGOON, 0},      {paint_aurora, TOXIC, 0},
    {paint_plasma, MAGENTA, 0},      {paint_crystal_cave, ICE, 0},    {paint_planet, EMBER, 0},
    {paint_hex_tiles, CYAN, 0},      {paint_horizon_grid, MAGENTA, 0}, {paint_membrane, CRIMSON, 0},
    {paint_glass_cubes, VIOLET, 0},  {paint_galaxy, GOLD, 0},         {paint_tunnel, CYAN, 0},
    {paint_caustics, LAGOON, 0},     {paint_city, REEF, 0},           {paint_lattice, EMBER, 0},
    {paint_julia, VIOLET, 0},        {paint_storm, ICE, 0},           {paint_contours, TOXIC, 0},
    {paint_bokeh, GOLD, 0},          {paint_interference, REEF, 0},
    {paint_nebula, CRIMSON, 1},      {paint_circuit, EMBER, 1},       {paint_aurora, REEF, 1},
    {paint_plasma, LAGOON, 1},       {paint_crystal_cave, MAGENTA, 1}, {paint_planet, CYAN, 1},
    {paint_hex_tiles, GOLD, 1},      {paint_horizon_grid, LAGOON, 1}, {paint_ribbons, TOXIC, 0},
    {paint_glass_cubes, EMBER, 1},   {paint_galaxy, ICE, 1},          {paint_tunnel, MAGENTA, 1},
    {paint_kaleidoscope, VIOLET, 0}, {paint_city, GOLD, 1},           {paint_lattice, CYAN, 1},
    {paint_julia, CRIMSON, 1},       {paint_storm, VIOLET, 1},        {paint_wire_mountains, REEF, 0},
    {paint_bokeh, MAGENTA, 1},       {paint_dunes, EMBER, 0},
};

}  // namespace

// An index outside the table falls back to level 0.
void paint_level(Canvas& canvas, int index) {
    if (index < 0 || index >= LEVEL_PICTURES) index = 0;
    const LevelEntry& entry = LEVELS[index];
    LevelStyle style;
    // Steps of 977 keep the levels' seeds apart even after a painter adds small offsets, such as
    // s.seed + 9 in paint_dunes.
    style.seed = 0x4B330000u + uint32_t(index) * 977u;
    style.dark = hex_colour(entry.colours.dark);
    style.mid = hex_colour(entry.colours.mid);
    style.bright = hex_colour(entry.colours.bright);
    style.variant = entry.variant;
    entry.painter(canvas, style);
    // The board is drawn over the picture at half its brightness: keep the whole picture dark
    // enough that the blocks stay the brightest thing on screen.
    cap_brightness(canvas, 0.2f);
}
