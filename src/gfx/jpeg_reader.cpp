// SPDX-License-Identifier: GPL-3.0-or-later
// src/gfx/jpeg_reader.cpp: decodes a JPEG file into blue-green-red rows from the picture's top.
// A broken or truncated file gives nothing back; the decoder's errors never end the program.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "gfx/textures.h"

namespace {

struct ReaderError {
    jpeg_error_mgr base;   // first, so the library's pointer is ours
    std::jmp_buf escape;
};

[[noreturn]] void on_error(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ReaderError*>(info->err)->escape, 1);
}

// A file that ends early decodes as grey filler with only a warning; that is a broken
// picture, not a picture, so it fails the read like any error.
void on_message(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) on_error(info);
}

void on_output(j_common_ptr) {}

// Everything between setjmp and a possible longjmp is plain data; what changes after setjmp
// and is read after the jump lives in `out`, which the caller owns.
bool decode(std::FILE* file, uint32_t& width, uint32_t& height, uint8_t** out) {
    jpeg_decompress_struct info;
    ReaderError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = on_error;
    error.base.emit_message = on_message;
    error.base.output_message = on_output;
    if (setjmp(error.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    width = info.image_width;
    height = info.image_height;
    // Grey pictures and colour pictures only; other channel counts (CMYK and the like) do not
    // fit three bytes a pixel and are refused. So are sizes no texture of ours could hold,
    // before a damaged header can ask for gigabytes.
    if ((info.num_components != 1 && info.num_components != 3) || width > MAX_PICTURE_SIDE ||
        height > MAX_PICTURE_SIDE) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGR;
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    *out = new (std::nothrow) uint8_t[row_bytes * height];
    if (*out == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width != width ||
        info.output_height != height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = *out + row_bytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

uint8_t* read_jpeg(const char* path, uint32_t& width, uint32_t& height) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    uint8_t* pixels = nullptr;
    const bool ok = decode(file, width, height, &pixels);
    std::fclose(file);
    if (!ok) {
        delete[] pixels;
        return nullptr;
    }
    return pixels;
}
