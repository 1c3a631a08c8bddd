// src/audio/sound_local.h: what the files of the sound layer share (and its tests use):
// the ID3v2 frame store read from a stream's file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct TagFrame {
    char name[4];
    int32_t offset;     // into TagStore::content
    int32_t length;     // bytes of frame content
};

// The frames of one ID3v2.3 or 2.4 tag, their contents already freed of unsynchronisation
// and of the optional grouping byte and data-length field.
struct TagStore {
    std::vector<uint8_t> content;
    std::vector<TagFrame> frames;
};

// Parses a tag that starts at data[0]; size is what the caller has of the file. Frames that
// reach past the tag or the data, compressed or encrypted frames and everything after a
// damaged frame header are left out. Returns false when there is no usable tag at all.
bool parse_id3v2_tag(const uint8_t* data, size_t size, TagStore& out);
// Reads the tag at the start of the file at path (bounded in size) and parses it.
bool read_id3v2_file(const char* path, TagStore& out);
// The first frame of that name, or null.
const TagFrame* find_tag_frame(const TagStore& tags, const char* name);
