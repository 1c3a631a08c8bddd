// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/picture_set.h: the list of pictures the game opens from Data/GFX, the painters of
// each family, and a writer for any part of the list (the tests use a few pictures at a time).
#pragma once
#include <string>
#include <vector>

#include "assetgen/jpeg_writer.h"
#include "assetgen/picture_canvas.h"

constexpr int CHARACTER_POSES = 17;        // driller00..16 and piller00..16
constexpr int LEVEL_PICTURES = 40;         // lvl00..39
constexpr int PICTURE_QUALITY = 90;

struct PictureSpec {
    std::string name;      // file name inside Data/GFX
    int width = 0, height = 0;
    ChromaDetail chroma = ChromaDetail::Half;
    Tone tone = Tone::Glow;
};

// Every picture, in generation order: title, logo, partner, the two character sets, the levels.
const std::vector<PictureSpec>& picture_catalogue();
// The catalogue entry of a file name, or nullptr.
const PictureSpec* find_picture(const std::string& name);

// Paints a catalogued picture at any size (the painters work in relative units; the level
// painters keep their look at reduced sizes). False for an unknown name.
bool paint_picture(const std::string& name, int width, int height, Canvas& out);

// Paints and writes the named pictures at their catalogue sizes into gfx_dir (which must exist).
bool write_pictures(const std::string& gfx_dir, const std::vector<std::string>& names);

// The families. Each fills the whole canvas it is given.
void paint_title(Canvas& canvas);
void paint_logo(Canvas& canvas);
void paint_partner(Canvas& canvas);
// pose 0..16; the driller glows on black, the piller is inked on white.
void paint_driller(Canvas& canvas, int pose);
void paint_piller(Canvas& canvas, int pose);
void paint_level(Canvas& canvas, int index);
