// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_icons.cpp: the desktop icons: one PNG per size the desktop asks for, a
// see-through ground around a bright, opaque T, the same bytes on every run.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assetgen/assetgen.h"

namespace {

// Generates the desktop icons into a fresh temporary directory and judges the PNG files found
// there. One test decodes each size to RGBA through libpng and samples a few pixels, placed by
// fractions of width and height so that the same points serve every size. The other compares the
// raw bytes of two runs. The fixture makes the directory before each test and deletes it with its
// contents afterwards.
struct Icon {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Both fractions must stay below 1, since 1.0 would index one column or row too far. At a
    // width of 16, x = 0.99 gives int(15.84) = 15, the last column.
    const unsigned char* at(double x, double y) const {
        const int px = static_cast<int>(x * width), py = static_cast<int>(y * height);
        return &rgba[(static_cast<size_t>(py) * width + px) * 4];
    }
};

// If the file cannot be opened or its header read, ok stays false and rgba empty, so callers check
// ok before at().
Icon read_png(const std::string& path) {
    Icon icon;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return icon;
    // The format must be set before the next line: PNG_IMAGE_SIZE works out its byte count from
    // it, here four per pixel.
    image.format = PNG_FORMAT_RGBA;
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    icon.ok = png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) != 0;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    return icon;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct IconDir : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/k3icons.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
    std::string path(const std::string& sub, int size) const {
        return dir + "/" + sub + "/kolvane3000-" + std::to_string(size) + ".png";
    }
};

}  // namespace

TEST_F(IconDir, EverySizeIsATOnASeeThroughGround) {
    ASSERT_TRUE(generate_icons(dir + "/icons"));
    for (int size : ICON_SIZES) {
        SCOPED_TRACE(size);
        const Icon icon = read_png(path("icons", size));
        ASSERT_TRUE(icon.ok);
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        EXPECT_EQ(icon.at(0.0, 0.0)[3], 0);     // corners see through
        EXPECT_EQ(icon.at(0.99, 0.99)[3], 0);
        EXPECT_LT(icon.at(0.1, 0.85)[3], 40);   // beside the T's stem: at most a faint halo
        const unsigned char* bar = icon.at(0.5, 0.3);     // the middle block of the bar
        const unsigned char* stem = icon.at(0.5, 0.62);   // the block under it
        for (const unsigned char* block : {bar, stem}) {
            EXPECT_EQ(block[3], 255);
            EXPECT_GT(block[1] + block[2], 200);   // a glassy cyan, not black
        }
    }
}

TEST_F(IconDir, TwoRunsWriteTheSameBytesAndAFileInTheWayFails) {
    ASSERT_TRUE(generate_icons(dir + "/first"));
    ASSERT_TRUE(generate_icons(dir + "/second"));
    for (int size : ICON_SIZES) {
        const std::string first = read_bytes(path("first", size));
        // Two missing files would both read as empty and compare equal, so emptiness is ruled out
        // first.
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == read_bytes(path("second", size))) << size;
    }
    std::ofstream(dir + "/blocker") << "x";
    EXPECT_FALSE(generate_icons(dir + "/blocker"));
}
