// SPDX-License-Identifier: GPL-3.0-or-later
// tests/gfx/test_scene_tags.cpp: the scene's track texts from a real track: the sound layer
// (no device) opens a small MP3 file with an ID3v2 tag written here, and the scene's own tag
// reader gives the texts and the comment ticker's frame length in characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/game_audio.h"
#include "audio/sound_layer.h"
#include "gfx/scene.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(const char* id, const Bytes& content) {
    Bytes out(id, id + 4);
    const uint32_t n = static_cast<uint32_t>(content.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes latin1_text(const std::string& text) {
    Bytes b{0};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

Bytes latin1_comment(const std::string& text) {
    Bytes b{0, 'e', 'n', 'g', 0};   // encoding, language, empty description
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

Bytes utf16_comment(const std::string& text) {
    Bytes b{1, 'e', 'n', 'g', 0xFF, 0xFE, 0, 0, 0xFF, 0xFE};   // empty description, then the text
    for (char c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

// An ID3v2.3 tag with the given frames, then silent MPEG-1 layer III frames (128 kbit/s,
// 44100 Hz: 417 bytes each, empty side information).
std::string write_track(const std::string& name, const std::vector<Bytes>& frames) {
    Bytes body;
    for (const Bytes& f : frames) body.insert(body.end(), f.begin(), f.end());
    Bytes file{'I', 'D', '3', 3, 0, 0};
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int shift = 21; shift >= 0; shift -= 7) file.push_back((n >> shift) & 0x7F);
    file.insert(file.end(), body.begin(), body.end());
    for (int k = 0; k < 40; ++k) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        file.insert(file.end(), header, header + 4);
        file.insert(file.end(), 413, 0);
    }
    const std::string path = "/tmp/k3scene_tags_" + std::to_string(getpid()) + "_" + name + ".mp3";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return "";
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return path;
}

struct TagCase {
    const char* name;
    Bytes comment;            // empty: no COMM frame
    bool has_comment;
    std::string comment_text;
    int32_t ticker_length;
};

TEST(SceneTrackTags, ReadFromTheCurrentGameTrack) {
    ASSERT_TRUE(sound_start(false));
    const TagCase cases[] = {
        {"latin1", latin1_comment("HELLO"), true, "HELLO", 10},    // raw bytes
        {"utf16", utf16_comment("HI THERE"), true, "HI THERE", 13},   // 26 bytes, halved
        {"none", Bytes(), false, "", 0},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> frames = {frame("TIT2", latin1_text("GLASS BELLS")),
                                     frame("TPE1", latin1_text("THE LATTICE"))};
        if (c.has_comment) frames.push_back(frame("COMM", c.comment));
        const std::string path = write_track(c.name, frames);
        ASSERT_FALSE(path.empty());
        music_stream = sound_open_stream(path.c_str());
        ASSERT_NE(music_stream, 0);
        char text[TRACK_TAG_TEXT_SIZE];
        int32_t length = -1;
        ASSERT_TRUE(track_tag_source("TIT2", text, TRACK_TAG_TEXT_SIZE, &length));
        EXPECT_STREQ(text, "GLASS BELLS");
        ASSERT_TRUE(track_tag_source("TPE1", text, TRACK_TAG_TEXT_SIZE, &length));
        EXPECT_STREQ(text, "THE LATTICE");
        EXPECT_EQ(track_tag_source("COMM", text, TRACK_TAG_TEXT_SIZE, &length), c.has_comment);
        if (c.has_comment) {
            EXPECT_EQ(std::string(text), c.comment_text);
            EXPECT_EQ(length, c.ticker_length);
        }
        sound_close_stream(music_stream);
        music_stream = 0;
        std::remove(path.c_str());
    }
    // No track at all: nothing to draw.
    char text[TRACK_TAG_TEXT_SIZE];
    int32_t length = -1;
    EXPECT_FALSE(track_tag_source("TIT2", text, TRACK_TAG_TEXT_SIZE, &length));
    sound_close();
}

}  // namespace
