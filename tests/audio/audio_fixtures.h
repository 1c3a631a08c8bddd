// SPDX-License-Identifier: GPL-3.0-or-later
// tests/audio/audio_fixtures.h: what the sound tests make for themselves: tones, MP3 files
// encoded here with libmp3lame (with the LAME tag, so decoding is gapless), ID3v2 tags written
// byte by byte, and a temporary working directory.
#pragma once
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fixtures {

// Makes test audio in memory as byte vectors and puts it on disk. Samples from sine go through
// encode_mp3, id3v2_tag packs Frame entries whose contents usually come from text, and concat puts
// the tag in front of the audio, ready for write_file. The data travels by value or const
// reference with no shared state, so each step can be used alone. TempDir supplies the place to
// write and cleans it up when its scope ends.
inline std::vector<int16_t> sine(int32_t count, double hz, double amplitude, int32_t rate = 44100) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    const double pi = 4.0 * std::atan(1.0);
    for (int32_t i = 0; i < count; ++i) {
        out[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2.0 * pi * hz * i / rate)));
    }
    return out;
}

// Mono CBR MP3 of pcm at `rate`, its first frame replaced by the filled-in LAME tag.
inline std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& pcm, int32_t rate = 44100) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    lame_init_params(lame);
    // LAME's worst case is 1.25 bytes per sample plus 7200; the extra 16384 leaves room for the
    // flush. 8820 samples get 11025 + 23584 = 34609 bytes.
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200 + 16384);
    // The call takes two channels; with mono input the right one carries nothing, so zeros of
    // equal length do.
    std::vector<int16_t> right(pcm.size());
    int n = lame_encode_buffer(lame, pcm.data(), right.data(), int(pcm.size()), out.data(),
                               int(out.size()));
    int m = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    out.resize(size_t(n + m));
    unsigned char tag[8192];
    // Fetched after the flush, because the tag records totals known only once the last frame is
    // out.
    size_t tag_size = lame_get_lametag_frame(lame, tag, sizeof tag);
    for (size_t i = 0; i < tag_size && i < out.size(); ++i) out[i] = tag[i];
    lame_close(lame);
    return out;
}

// The name is written as it stands, so it must have four characters; content includes any encoding
// byte.
struct Frame {
    std::string name;
    std::vector<uint8_t> content;
    uint16_t flags = 0;
};

// Seven bits per byte with the top bit clear, so the largest value is 28 bits long. 300 becomes 0,
// 0, 2, 44.
inline void put_synchsafe(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t((v >> 21) & 0x7F));
    out.push_back(uint8_t((v >> 14) & 0x7F));
    out.push_back(uint8_t((v >> 7) & 0x7F));
    out.push_back(uint8_t(v & 0x7F));
}

// All eight bits of each byte are used: 300 becomes 0, 0, 1, 44.
inline void put_big_endian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// An ID3v2.3 or 2.4 tag holding the frames, then `padding` zero bytes.
inline std::vector<uint8_t> id3v2_tag(int version, const std::vector<Frame>& frames,
                                      uint32_t padding = 0, uint8_t tag_flags = 0) {
    std::vector<uint8_t> body;
    for (const Frame& f : frames) {
        body.insert(body.end(), f.name.begin(), f.name.end());
        // The two versions differ in frame sizes only from 128 up; below that both writers give
        // the same bytes.
        if (version == 4) put_synchsafe(body, uint32_t(f.content.size()));
        else put_big_endian(body, uint32_t(f.content.size()));
        body.push_back(uint8_t(f.flags >> 8));
        body.push_back(uint8_t(f.flags));
        body.insert(body.end(), f.content.begin(), f.content.end());
    }
    body.insert(body.end(), padding, 0);
    std::vector<uint8_t> tag = {'I', 'D', '3', uint8_t(version), 0, tag_flags};
    // Synchsafe in both versions; it counts frames and padding but not the ten header bytes.
    put_synchsafe(tag, uint32_t(body.size()));
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

inline std::vector<uint8_t> text(const std::string& s, uint8_t encoding = 0) {
    std::vector<uint8_t> out = {encoding};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

inline std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the condition, so the file is closed even after a short write, and
    // a failed final flush counts as failure.
    return std::fclose(f) == 0 && ok;
}

// A fresh directory under /tmp, removed with its contents at the end.
struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/k3audioXXXXXX";
        // mkdtemp replaces the X's in place, which is why the name is a writable array.
        const char* made = mkdtemp(name);
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code ignored;
        // The fallback /tmp itself must not be deleted; the error code overload keeps the
        // destructor from throwing on a failed removal.
        if (path != "/tmp") std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

}  // namespace fixtures
