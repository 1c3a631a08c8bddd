// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/mp3_writer.cpp: libmp3lame encoding with the LAME tag, and the ID3v2.3 tag.
#include "assetgen/mp3_writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Builds MP3 files in memory and writes them out, with an optional ID3 tag ahead of the audio. The
// tag is assembled from the inside out: text becomes a frame body, put_frame adds its header, and
// build_id3v2_tag puts the ten-byte tag header before the joined frames. The audio path feeds
// samples to LAME in chunks, flushes it, and only then fills in the leading tag frame.
// write_mp3_file joins the two and opens the file only once encoding has succeeded.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Adds no terminator; callers append the two zero bytes themselves.
void put_utf16(std::vector<uint8_t>& body, const std::string& text) {
    body.push_back(0xFF);            // byte-order mark, little-endian
    body.push_back(0xFE);
    for (unsigned char c : text) {
        body.push_back(c);           // our texts are plain ASCII: the high byte is zero
        body.push_back(0);
    }
}

// id must have at least four characters. The size counts the body alone, without the ten header
// bytes; the two zeros are the frame flags.
void put_frame(std::vector<uint8_t>& tag, const char* id, const std::vector<uint8_t>& body) {
    tag.insert(tag.end(), id, id + 4);
    put_be32(tag, static_cast<uint32_t>(body.size()));   // v2.3 frame sizes are plain 32-bit
    tag.push_back(0);
    tag.push_back(0);
    tag.insert(tag.end(), body.begin(), body.end());
}

// The first byte names the encoding: 0 for 8-bit text, 1 for UTF-16 with a mark. "Dawn" gives 1 +
// 4 + 1 = 6 bytes in 8-bit form and 1 + 2 + 8 + 2 = 13 in UTF-16.
std::vector<uint8_t> text_frame(const std::string& text, bool utf16) {
    std::vector<uint8_t> body;
    body.push_back(utf16 ? 1 : 0);
    if (utf16) {
        put_utf16(body, text);
        body.push_back(0);
        body.push_back(0);
    } else {
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
    }
    return body;
}

// The order is fixed: encoding, language, terminated description, then the text. The description
// needs its terminator even when empty, since that is how a reader finds where the text starts.
std::vector<uint8_t> comment_frame(const std::string& text, bool utf16) {
    std::vector<uint8_t> body;
    body.push_back(utf16 ? 1 : 0);
    body.push_back('e');
    body.push_back('n');
    body.push_back('g');
    if (utf16) {
        put_utf16(body, "");         // empty description: mark and terminator
        body.push_back(0);
        body.push_back(0);
        put_utf16(body, text);
        body.push_back(0);
        body.push_back(0);
    } else {
        body.push_back(0);           // empty description
        body.insert(body.end(), text.begin(), text.end());
    }
    return body;
}

// Lets unique_ptr close the encoder on every return path, including the early failures.
struct LameCloser {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

}  // namespace

std::vector<uint8_t> build_id3v2_tag(const TrackTags& tags) {
    std::vector<uint8_t> frames;
    put_frame(frames, "TIT2", text_frame(tags.title, tags.utf16));
    put_frame(frames, "TPE1", text_frame(tags.artist, tags.utf16));
    put_frame(frames, "COMM", comment_frame(tags.comment, tags.utf16));
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
    // Counts the frames but not the tag header. A size of 300 is stored as 0, 0, 2, 44, because 2
    // * 128 + 44 = 300; four such bytes reach just under 256 MB.
    const uint32_t size = static_cast<uint32_t>(frames.size());   // syncsafe: 7 bits per byte
    tag.push_back(static_cast<uint8_t>((size >> 21) & 0x7F));
    tag.push_back(static_cast<uint8_t>((size >> 14) & 0x7F));
    tag.push_back(static_cast<uint8_t>((size >> 7) & 0x7F));
    tag.push_back(static_cast<uint8_t>(size & 0x7F));
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

bool encode_mp3(const Pcm& pcm, int kbps, std::vector<uint8_t>& out) {
    out.clear();
    std::unique_ptr<lame_global_flags, LameCloser> gf(lame_init());
    if (!gf) {
        std::fprintf(stderr, "assetgen: lame_init failed\n");
        return false;
    }
    lame_global_flags* g = gf.get();
    lame_set_num_channels(g, 1);
    lame_set_in_samplerate(g, SYNTH_RATE);
    lame_set_out_samplerate(g, SYNTH_RATE);
    lame_set_mode(g, MONO);
    if (kbps > 0) {
        lame_set_brate(g, kbps);
        lame_set_VBR(g, vbr_off);
    } else {
        lame_set_VBR(g, vbr_mtrh);
        // The sign is flipped to get the quality: -2 asks for quality 2, and 0 stays 0.
        lame_set_VBR_quality(g, static_cast<float>(-kbps));
    }
    lame_set_quality(g, 5);
    lame_set_bWriteVbrTag(g, 1);               // the LAME tag carries delay and padding
    // Keeps LAME from adding an ID3 tag of its own; build_id3v2_tag supplies that.
    lame_set_write_id3tag_automatic(g, 0);
    if (lame_init_params(g) < 0) {
        std::fprintf(stderr, "assetgen: lame_init_params failed\n");
        return false;
    }
    constexpr int CHUNK = 8192;
    // LAME's worst case for n samples is 1.25 * n + 7200 bytes, here 17440. The same buffer also
    // meets the 7200 bytes the flush may need.
    std::vector<unsigned char> buffer(CHUNK * 5 / 4 + 7200);
    for (size_t at = 0; at < pcm.size(); at += CHUNK) {
        int n = static_cast<int>(std::min<size_t>(CHUNK, pcm.size() - at));
        // Samples are floats with full scale at 1.0. The input is mono, so the same pointer serves
        // as left and right.
        int written = lame_encode_buffer_ieee_float(g, pcm.data() + at, pcm.data() + at, n,
                                                    buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) {
            std::fprintf(stderr, "assetgen: lame_encode_buffer_ieee_float failed (%d)\n", written);
            return false;
        }
        // written may be 0, as LAME holds samples back until it can complete a frame.
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    int written = lame_encode_flush(g, buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0) {
        std::fprintf(stderr, "assetgen: lame_encode_flush failed (%d)\n", written);
        return false;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    // The encoder began its output with an empty frame of the same size as the tag frame; the
    // tag replaces it now that delay and padding are known.
    unsigned char tag[4096];
    size_t tag_size = lame_get_lametag_frame(g, tag, sizeof tag);
    // LAME returns the size it needs when the buffer is too small, so a result above sizeof tag
    // means nothing usable was copied. The last test keeps the copy inside out.
    if (tag_size == 0 || tag_size > sizeof tag || tag_size > out.size()) {
        std::fprintf(stderr, "assetgen: no LAME tag frame\n");
        return false;
    }
    std::copy(tag, tag + tag_size, out.begin());
    return true;
}

bool write_mp3_file(const std::string& path, const Pcm& pcm, int kbps, const TrackTags* tags) {
    std::vector<uint8_t> audio;
    if (!encode_mp3(pcm, kbps, audio)) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> head;
    if (tags) head = build_id3v2_tag(*tags);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = (head.empty() || std::fwrite(head.data(), 1, head.size(), f) == head.size()) &&
              std::fwrite(audio.data(), 1, audio.size(), f) == audio.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return ok;
}
