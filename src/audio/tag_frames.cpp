// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/tag_frames.cpp: ID3v2.3 / 2.4 frames read straight from a track's file, with every
// length checked against the data actually there: a damaged tag yields fewer frames, never a
// read past its end.
#include "audio/sound_local.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t TAG_HEADER_BYTES = 10;
constexpr size_t FRAME_HEADER_BYTES = 10;
constexpr size_t MAX_TAG_BYTES = 8u << 20;   // larger tags (big pictures) are read only this far

// Four 7-bit groups, high first; false when a byte has its top bit set (not synchsafe).
bool read_synchsafe(const uint8_t* p, uint32_t* value) {
    if ((p[0] | p[1] | p[2] | p[3]) & 0x80) return false;
    *value = (uint32_t(p[0]) << 21) | (uint32_t(p[1]) << 14) | (uint32_t(p[2]) << 7) | p[3];
    return true;
}

uint32_t read_big_endian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Undoes unsynchronisation: every 0xFF 0x00 pair stands for 0xFF.
void append_resynchronised(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < n; ++i) {
        out.push_back(p[i]);
        if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
    }
}

bool valid_frame_name(const uint8_t* p) {
    for (int i = 0; i < 4; ++i) {
        bool ok = (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9');
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool parse_id3v2_tag(const uint8_t* data, size_t size, TagStore& out) {
    out.content.clear();
    out.frames.clear();
    if (!data || size < TAG_HEADER_BYTES) return false;
    if (data[0] != 'I' || data[1] != 'D' || data[2] != '3') return false;
    const uint8_t version = data[3];
    if (version != 3 && version != 4) return false;   // 2.2 has three-letter frames: not ours
    const uint8_t tag_flags = data[5];
    uint32_t tag_size = 0;
    if (!read_synchsafe(data + 6, &tag_size)) return false;

    // The body is what lies inside the tag and inside the data we were given.
    size_t body_size = size - TAG_HEADER_BYTES;
    if (tag_size < body_size) body_size = tag_size;
    std::vector<uint8_t> whole;
    const uint8_t* body = data + TAG_HEADER_BYTES;
    if (version == 3 && (tag_flags & 0x80)) {          // 2.3 unsynchronises the whole tag
        append_resynchronised(body, body_size, whole);
        body = whole.data();
        body_size = whole.size();
    }

    size_t pos = 0;
    if (tag_flags & 0x40) {                             // extended header: skip it
        if (body_size < 4) return false;
        uint32_t extended = 0;
        if (version == 3) {
            extended = read_big_endian(body) + 4;       // the size excludes its own 4 bytes
        } else if (!read_synchsafe(body, &extended)) {
            return false;
        }
        if (extended > body_size) return false;
        pos = extended;
    }

    // in:  body[pos..body_size) a run of frames, then padding
    // out: every intact frame until padding, a bad header or a frame reaching past the body
    while (body_size - pos >= FRAME_HEADER_BYTES) {
        const uint8_t* header = body + pos;
        if (header[0] == 0) break;                      // padding
        if (!valid_frame_name(header)) break;
        uint32_t frame_size = 0;
        if (version == 3) {
            frame_size = read_big_endian(header + 4);
        } else if (!read_synchsafe(header + 4, &frame_size)) {
            break;
        }
        const size_t start = pos + FRAME_HEADER_BYTES;
        if (frame_size > body_size - start) break;      // reaches past the tag: damaged
        pos = start + frame_size;

        const uint8_t format = header[9];
        const uint8_t* content = body + start;
        size_t length = frame_size;
        bool unsynchronised = false;
        if (version == 3) {
            if (format & 0xC0) continue;                // compressed or encrypted
            if (format & 0x20) {                        // grouping identity byte
                if (length < 1) continue;
                content += 1;
                length -= 1;
            }
        } else {
            if (format & 0x0C) continue;                // compressed or encrypted
            if (format & 0x40) {
                if (length < 1) continue;
                content += 1;
                length -= 1;
            }
            if (format & 0x01) {                        // data length indicator
                if (length < 4) continue;
                content += 4;
                length -= 4;
            }
            unsynchronised = (format & 0x02) || (tag_flags & 0x80);
        }

        TagFrame frame{};
        std::memcpy(frame.name, header, 4);
        frame.offset = int32_t(out.content.size());
        if (unsynchronised) {
            append_resynchronised(content, length, out.content);
        } else {
            out.content.insert(out.content.end(), content, content + length);
        }
        frame.length = int32_t(out.content.size()) - frame.offset;
        out.frames.push_back(frame);
    }
    return true;
}

bool read_id3v2_file(const char* path, TagStore& out) {
    out.content.clear();
    out.frames.clear();
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    uint8_t header[TAG_HEADER_BYTES];
    bool ok = false;
    uint32_t tag_size = 0;
    if (std::fread(header, 1, sizeof header, file) == sizeof header &&
        header[0] == 'I' && header[1] == 'D' && header[2] == '3' &&
        read_synchsafe(header + 6, &tag_size)) {
        size_t want = tag_size < MAX_TAG_BYTES ? tag_size : MAX_TAG_BYTES;
        std::vector<uint8_t> data(TAG_HEADER_BYTES + want);
        std::memcpy(data.data(), header, TAG_HEADER_BYTES);
        size_t got = std::fread(data.data() + TAG_HEADER_BYTES, 1, want, file);
        ok = parse_id3v2_tag(data.data(), TAG_HEADER_BYTES + got, out);
    }
    std::fclose(file);
    return ok;
}

const TagFrame* find_tag_frame(const TagStore& tags, const char* name) {
    if (!name || std::strlen(name) != 4) return nullptr;
    for (const TagFrame& frame : tags.frames) {
        if (std::memcmp(frame.name, name, 4) == 0) return &frame;
    }
    return nullptr;
}
