// SPDX-License-Identifier: GPL-3.0-or-later
// src/base/files_local.h: file helpers shared by the settings and score-table files only.
#pragma once
#include <cstddef>
#include <string>

// Reads up to `size` bytes of a regular file into `data`; false when it cannot be opened as
// one (missing, a directory, ...). `got` receives the number of bytes read.
bool read_small_file(const std::string& path, void* data, size_t size, size_t* got);

// Writes `size` bytes to a temporary file beside `path` and renames it into place, so the old
// file survives a crash or a full disk. A symbolic link is followed and its target replaced in
// the target's own directory. False when the place cannot be written, and for an existing file
// the program may not write (the caller then falls back as for an unwritable directory).
bool write_file_replacing(const std::string& path, const void* data, size_t size);

// The fallback place of a file name: the per-user data directory, or "" when there is none.
std::string fallback_path(const char* name);
