// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_pictures.cpp: the generated pictures are the files the game opens, decode
// to the right sizes, keep their see-through backgrounds and come out the same on every run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
// jpeglib.h wants FILE and size_t declared first.
#include <jpeglib.h>

#include "assetgen/assetgen.h"
#include "assetgen/picture_level_kit.h"
#include "assetgen/picture_set.h"

namespace {

// Writes generated pictures into a temporary directory, decodes them with libjpeg to plain RGB and
// measures sizes, borders, corners and brightness. The catalogue is held against a list of names
// built independently here, and its sizes against what was really written. Level pictures skip the
// disk and are compared as canvases in memory. Tests on files share a fixture that makes the
// directory and afterwards deletes the files by their catalogue names.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Rows are packed without padding and the index is not range checked. In a picture 128 wide,
    // at(2, 1, 0) reads byte (128 + 2) * 3 = 390.
    uint8_t at(int x, int y, int channel) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel)]; }
};

// Decodes as the game does: to three bytes per pixel, rows from the top.
Decoded decode(const std::string& path) {
    Decoded out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return out;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // This has to come after the header is read, which sets the default output colours, and before
    // decompression starts, which fixes the output format and the sizes read below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    // jpeg_read_scanlines advances output_scanline itself, so it is both the loop counter and the
    // index of the row being filled.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * size_t(out.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    out.ok = info.output_components == 3;
    return out;
}

// A file that cannot be opened gives an empty string, not an error, so callers check for emptiness
// before comparing.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PictureDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/k3_pictures_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // rmdir removes only empty directories, so files go first, then the subdirectories, then dir_.
    // Removing something a test never wrote just fails and is ignored. A test that creates a file
    // under a name outside the catalogue must delete it itself, or the directory stays behind.
    void TearDown() override {
        for (const PictureSpec& spec : picture_catalogue()) {
            std::remove((dir_ + "/" + spec.name).c_str());
            std::remove((dir_ + "/again/" + spec.name).c_str());
            std::remove((dir_ + "/GFX/" + spec.name).c_str());
        }
        rmdir((dir_ + "/again").c_str());
        rmdir((dir_ + "/GFX").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

// The names exactly as the game builds them when it loads its pictures.
std::vector<std::string> names_the_game_opens() {
    std::vector<std::string> names = {"Kolvane3000.jpg", "Qorb.jpg", "Varnok.jpg"};
    char name[32];
    for (unsigned i = 0; i < 17; ++i) {
        // Numbers below ten get a leading zero: 5 gives driller05.jpg and 12 gives driller12.jpg.
        std::snprintf(name, sizeof name, i < 10 ? "driller0%u.jpg" : "driller%u.jpg", i);
        names.push_back(name);
        std::snprintf(name, sizeof name, i < 10 ? "piller0%u.jpg" : "piller%u.jpg", i);
        names.push_back(name);
    }
    // With the 3 single pictures and 2 * 17 poses, these forty levels bring the list to 77 names.
    for (unsigned n = 0; n < 40; ++n) {
        std::snprintf(name, sizeof name, n < 10 ? "lvl0%u.jpg" : "lvl%u.jpg", n);
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(PictureCatalogue, HoldsExactlyThePicturesTheGameOpens) {
    std::vector<std::string> expected = names_the_game_opens();
    // The set drops duplicates, so it ends up smaller than the catalogue if a name is listed
    // twice. Comparing sets then shows both missing and surplus names, whatever their order.
    std::set<std::string> listed;
    for (const PictureSpec& spec : picture_catalogue()) listed.insert(spec.name);
    EXPECT_EQ(listed.size(), picture_catalogue().size()) << "a name is listed twice";
    EXPECT_EQ(listed, std::set<std::string>(expected.begin(), expected.end()));
    // One past the last of each series: levels end at 39 and poses at 16.
    EXPECT_EQ(find_picture("lvl40.jpg"), nullptr);
    EXPECT_EQ(find_picture("driller17.jpg"), nullptr);
}

TEST_F(PictureDir, PicturesDecodeToTheirSizesAndShapes) {
    struct ShapeCase {
        const char* name;
        float min_aspect, max_aspect;   // width / height
        int min_height, max_height;
    };
    // These bounds are independent of the catalogue, so a wrong size entered there fails even if
    // the file matches it. The level range of 1.3 to 1.37 brackets 4:3, and equal bounds of 1.0
    // demand an exact square.
    const ShapeCase cases[] = {
        {"Kolvane3000.jpg", 2.0f, 2.4f, 128, 256}, {"Qorb.jpg", 1.8f, 2.2f, 64, 256},
        {"Varnok.jpg", 0.8f, 1.0f, 128, 512},      {"driller05.jpg", 1.0f, 1.0f, 64, 128},
        {"piller12.jpg", 1.0f, 1.0f, 64, 128},     {"lvl39.jpg", 1.3f, 1.37f, 480, 2048},
    };
    std::vector<std::string> names;
    for (const ShapeCase& c : cases) names.push_back(c.name);
    ASSERT_TRUE(write_pictures(dir_, names));
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded picture = decode(dir_ + "/" + c.name);
        ASSERT_TRUE(picture.ok);
        const PictureSpec* spec = find_picture(c.name);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(picture.width, spec->width);
        EXPECT_EQ(picture.height, spec->height);
        float aspect = float(picture.width) / float(picture.height);
        EXPECT_GE(aspect, c.min_aspect);
        EXPECT_LE(aspect, c.max_aspect);
        EXPECT_GE(picture.height, c.min_height);
        EXPECT_LE(picture.height, c.max_height);
        // Only the square character pictures have this lower bound. For them the height range is
        // narrowed to its two ends, so 96 would fail here though it lies between 64 and 128.
        if (c.min_aspect == 1.0f) {
            EXPECT_TRUE(picture.width == 64 || picture.width == 128);
        }
    }
}

// The driller is added to the screen (black is see-through), the piller multiplied (white is):
// every pose must leave its corners untouched, whatever JPEG does to the edges.
TEST_F(PictureDir, CharacterCornersAreSeeThrough) {
    std::vector<std::string> names;
    for (const PictureSpec& spec : picture_catalogue())
        if (spec.name.compare(0, 7, "driller") == 0 || spec.name.compare(0, 6, "piller") == 0) names.push_back(spec.name);
    // 17 poses of each of the two characters. Without this count, a changed name prefix would
    // leave the loop below with nothing to check.
    ASSERT_EQ(names.size(), 34u);
    ASSERT_TRUE(write_pictures(dir_, names));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Decoded picture = decode(dir_ + "/" + name);
        ASSERT_TRUE(picture.ok);
        bool on_white = name[0] == 'p';
        // A tenth of the width, rounded down: at 128 pixels the patch is 12, so corners cover
        // columns and rows 0 to 11 and 116 to 127.
        const int patch = picture.width / 10;
        int drawn = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                bool corner = (x < patch || x >= picture.width - patch) && (y < patch || y >= picture.height - patch);
                for (int ch = 0; ch < 3; ++ch) {
                    int v = picture.at(x, y, ch);
                    // The margin of seven levels from pure white or black allows for JPEG's
                    // rounding, which seldom returns a flat colour exactly.
                    if (corner && on_white) {
                        ASSERT_GE(v, 248) << x << "," << y;
                    } else if (corner) {
                        ASSERT_LE(v, 7) << x << "," << y;
                    }
                }
                int low = std::min(picture.at(x, y, 0), std::min(picture.at(x, y, 1), picture.at(x, y, 2)));
                int high = std::max(picture.at(x, y, 0), std::max(picture.at(x, y, 1), picture.at(x, y, 2)));
                // On white a pixel counts as drawn if its darkest channel is below 128, on black
                // if its brightest is above it. A saturated colour thus counts on either ground.
                if (on_white ? low < 128 : high > 128) ++drawn;
            }
        // And there is a character in the middle.
        EXPECT_GT(drawn, picture.width * picture.height / 20);
    }
}

TEST_F(PictureDir, AdditivePicturesAreBrightOnBlack) {
    const char* names[] = {"Kolvane3000.jpg", "Qorb.jpg", "Varnok.jpg"};
    ASSERT_TRUE(write_pictures(dir_, {names[0], names[1], names[2]}));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Decoded picture = decode(dir_ + "/" + std::string(name));
        ASSERT_TRUE(picture.ok);
        // Edges stay black: the texture repeats and is drawn with black as see-through.
        int brightest = 0, edge_max = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    int v = picture.at(x, y, ch);
                    brightest = std::max(brightest, v);
                    // The border is one pixel wide on all four sides, and the worst single channel
                    // found there decides.
                    if (x == 0 || y == 0 || x == picture.width - 1 || y == picture.height - 1) edge_max = std::max(edge_max, v);
                }
        EXPECT_LE(edge_max, 8);
        // Loaded at a quarter of its brightness: the picture must reach nearly full white.
        EXPECT_GE(brightest, 240);
    }
}

// Levels are painted small in memory: the look does not depend on the size, so forty of them
// stay quick to compare.
TEST(LevelPictures, AreDarkAndDifferFromEachOther) {
    // Forty levels make 780 pairs, each compared over 128 * 96 = 12288 pixels.
    constexpr int W = 128, H = 96;
    std::vector<Canvas> levels(LEVEL_PICTURES);
    char name[32];
    for (int i = 0; i < LEVEL_PICTURES; ++i) {
        std::snprintf(name, sizeof name, "lvl%02d.jpg", i);
        ASSERT_TRUE(paint_picture(name, W, H, levels[size_t(i)]));
        float mean = mean_luminance(levels[size_t(i)]);
        EXPECT_LT(mean, 0.22f) << name;   // shown at half brightness under the board
        EXPECT_GT(mean, 0.01f) << name;   // but not empty
    }
    // Starting b at a + 1 takes each pair once and keeps a level from being compared with itself,
    // where the difference would be zero.
    for (int a = 0; a < LEVEL_PICTURES; ++a)
        for (int b = a + 1; b < LEVEL_PICTURES; ++b) {
            double difference = 0.0;
            const Canvas &ca = levels[size_t(a)], &cb = levels[size_t(b)];
            for (size_t i = 0; i < ca.pixels.size(); ++i) {
                Colour d = ca.pixels[i] - cb.pixels[i];
                difference += std::fabs(d.r) + std::fabs(d.g) + std::fabs(d.b);
            }
            // Now the mean absolute difference per channel. Two levels that differ by 0.1 in a
            // quarter of their channels reach only 0.025 and fail.
            difference /= double(ca.pixels.size()) * 3.0;
            EXPECT_GT(difference, 0.03) << "lvl" << a << " and lvl" << b << " look alike";
        }
}

TEST_F(PictureDir, TwoRunsWriteTheSameBytes) {
    std::vector<std::string> names = {"Qorb.jpg", "driller07.jpg", "piller15.jpg", "lvl23.jpg"};
    ASSERT_TRUE(write_pictures(dir_, names));
    // write_pictures fails on a missing directory, as FailuresAreReported expects, so this one is
    // made beforehand.
    ASSERT_EQ(mkdir((dir_ + "/again").c_str(), 0755), 0);
    // Painting something else in between must not change what comes next.
    Canvas other;
    ASSERT_TRUE(paint_picture("lvl11.jpg", 64, 48, other));
    // In reverse order the pictures follow different predecessors, so any state carried from one
    // to the next would show up as different bytes.
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    ASSERT_TRUE(write_pictures(dir_ + "/again", reversed));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string first = read_file(dir_ + "/" + name), second = read_file(dir_ + "/again/" + name);
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == second);
    }
}

TEST_F(PictureDir, FailuresAreReported) {
    EXPECT_FALSE(write_pictures(dir_ + "/missing", {"Qorb.jpg"}));
    EXPECT_FALSE(write_pictures(dir_, {"Qorb.png"}));
    Canvas canvas;
    EXPECT_FALSE(paint_picture("lvl40.jpg", 64, 48, canvas));
    EXPECT_FALSE(paint_picture("lvl00.jpg", 0, 48, canvas));
    uint8_t pixel[3] = {0, 0, 0};
    // The pixel pointer is valid, which leaves the zero size as the reason to refuse.
    EXPECT_FALSE(write_jpeg(dir_ + "/empty.jpg", 0, 0, pixel, 90));
    // A Data path that is a plain file cannot hold a GFX directory.
    std::string blocker = dir_ + "/blocker";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(generate_pictures(blocker));
    // TearDown deletes catalogue names only, so this file would keep its rmdir from removing dir_.
    std::remove(blocker.c_str());
}
