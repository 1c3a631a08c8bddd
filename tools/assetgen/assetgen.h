// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/assetgen.h: the asset generator writes every picture, track and sample of the
// game into a Data/ directory, deterministically (the same bytes on every run).
#pragma once
#include <string>

// Each returns false (after printing why on stderr) when a file cannot be written.
// data_dir is the Data/ directory itself; subdirectories are created as needed.
bool generate_pictures(const std::string& data_dir);   // Data/GFX
bool generate_audio(const std::string& data_dir);      // Data/MP3, Data/Samples

// The desktop icon as PNG files kolvane3000-<size>.png in `directory`, one drawing per size.
constexpr int ICON_SIZE_COUNT = 4;
extern const int ICON_SIZES[ICON_SIZE_COUNT];   // 48, 64, 128, 256 pixels square
bool generate_icons(const std::string& directory);

// Creates a directory and its parents; true when it exists afterwards.
bool make_directory_tree(const std::string& path);
