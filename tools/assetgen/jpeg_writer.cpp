// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/jpeg_writer.cpp: baseline JPEG encoding into memory, then one write to disk.
#include "assetgen/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h expects FILE and size_t to be declared first.
#include <jpeglib.h>

namespace {

// Turns an RGB picture into a JPEG in memory, then puts it on disk with a single write. write_jpeg
// checks the input and owns the buffer that encode has libjpeg fill. A library error lands in
// trap_error, which stores the text in the ErrorTrap and jumps back into encode, so failure comes
// out as a plain false. The cast in trap_error needs manager to stay the first member.
struct ErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void trap_error(j_common_ptr info) {
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    // libjpeg requires error_exit never to return, so control leaves by this jump and setjmp
    // yields 1.
    longjmp(trap->escape, 1);
}

// Encodes into a malloc'ed buffer; false on any library error. Kept apart from the file
// handling so that nothing with a destructor lives across the longjmp.
bool encode(int width, int height, const uint8_t* rgb, int quality, ChromaDetail chroma, unsigned char** out,
            unsigned long* out_size, char* why) {
    jpeg_compress_struct info;
    ErrorTrap trap;
    // Zeroed first so that jpeg_destroy_compress finds null pointers if creation itself fails.
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trap_error;
    trap.message[0] = '\0';
    if (setjmp(trap.escape)) {
        jpeg_destroy_compress(&info);
        std::snprintf(why, JMSG_LENGTH_MAX, "%s", trap.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, out_size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so it follows the input fields; it also resets the sampling factors
    // and quality, so those are set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    // Chroma stays at 1x1, so a luma factor of 2 stores one chroma sample for each 2x2 pixels,
    // while 1 keeps colour at full size.
    int factor = chroma == ChromaDetail::Full ? 1 : 2;
    info.comp_info[0].h_samp_factor = factor;
    info.comp_info[0].v_samp_factor = factor;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. With width 100,
        // scanline 2 starts at byte 600.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool write_jpeg(const std::string& path, int width, int height, const uint8_t* rgb, int quality,
                ChromaDetail chroma) {
    if (width <= 0 || height <= 0 || rgb == nullptr) {
        std::fprintf(stderr, "assetgen: %s: empty picture\n", path.c_str());
        return false;
    }
    unsigned char* data = nullptr;
    unsigned long size = 0;
    char why[JMSG_LENGTH_MAX];
    if (!encode(width, height, rgb, quality, chroma, &data, &size, why)) {
        std::free(data);
        std::fprintf(stderr, "assetgen: %s: cannot encode: %s\n", path.c_str(), why);
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fwrite(data, 1, size, file) == size;
        // Closing flushes buffered bytes, so a full disk may only show here; the close comes first
        // in the expression to run even after a short write.
        ok = (std::fclose(file) == 0) && ok;
        if (!ok) std::remove(path.c_str());
    }
    std::free(data);
    if (!ok) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return ok;
}
