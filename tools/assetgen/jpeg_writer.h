// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/jpeg_writer.h: writes 8-bit RGB pictures as baseline JPEG files (libjpeg).
#pragma once
#include <cstdint>
#include <string>

enum class ChromaDetail { Half, Full };   // 4:2:0 or 4:4:4 colour sampling

// rgb holds width * height * 3 bytes, rows from the top. False (with the reason on stderr) when
// the picture cannot be encoded or the file cannot be written completely; no partial file is
// left behind then. The output depends only on the inputs.
bool write_jpeg(const std::string& path, int width, int height, const uint8_t* rgb, int quality,
                ChromaDetail chroma = ChromaDetail::Half);
