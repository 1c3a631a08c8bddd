// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/mp3_writer.h: MP3 files for the game: mono 44.1 kHz through libmp3lame, with the
// LAME tag (so a gapless decoder trims the encoder's delay and padding and a loop stays seamless)
// and, for music, an ID3v2.3 tag written by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assetgen/synth_core.h"

// The three texts the game shows while a track plays. Texts use the block font's characters.
struct TrackTags {
    std::string title;     // TIT2
    std::string artist;    // TPE1
    std::string comment;   // COMM, language "eng", empty description
    bool utf16 = false;    // UTF-16 with byte-order mark (little-endian) instead of 8-bit text
};

// The ID3v2.3 tag, header included. 8-bit text frames end with a zero byte, UTF-16 ones with a
// zero unit; the 8-bit comment carries no terminator (the game takes its length from the frame).
std::vector<uint8_t> build_id3v2_tag(const TrackTags& tags);

// MPEG-1 layer III, mono, 44100 Hz; the first frame is the LAME tag. kbps > 0: that constant
// bit rate; kbps <= 0: a variable rate at LAME's quality -kbps (0 best .. 9 smallest), which
// spends its bits where the music needs them. False (with the reason on stderr) when the
// encoder fails.
bool encode_mp3(const Pcm& pcm, int kbps, std::vector<uint8_t>& out);

// Encodes and writes path (tags may be null: samples carry none). False when anything fails.
bool write_mp3_file(const std::string& path, const Pcm& pcm, int kbps, const TrackTags* tags);
