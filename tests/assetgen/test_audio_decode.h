// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_audio_decode.h: decodes an MP3 file as the sound layer does: 16-bit mono
// at 44100 Hz, gapless (the LAME tag trims the encoder's delay and padding).
#pragma once
#include <mpg123.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<float> decode_mp3(const std::string& path) {
    std::vector<float> pcm;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return pcm;
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        unsigned char buffer[16384];
        size_t done = 0;
        int rc;
        do {
            rc = mpg123_read(mh, buffer, sizeof buffer, &done);
            for (size_t i = 0; i + 1 < done; i += 2) {
                int16_t s;
                std::memcpy(&s, buffer + i, 2);
                pcm.push_back(s / 32768.0f);
            }
        } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return pcm;
}
