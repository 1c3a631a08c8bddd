// SPDX-License-Identifier: GPL-3.0-or-later
// tests/assetgen/test_audio_assets.cpp: the generated music and samples, read back the way the
// game reads them: file names, ID3v2 frames, variant counting, gapless seams, levels, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "assetgen/audio_assets.h"
#include "assetgen/loudness.h"
#include "assetgen/mp3_writer.h"
#include "assetgen/music_tracks.h"
#include "test_audio_decode.h"

namespace {

constexpr int QUICK_BARS = 1;
const std::vector<int> QUICK_SETS = {0, 1, 7, 20};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string make_temp_dir() {
    char pattern[] = "/tmp/k3_audio_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string();
}

// The game's reading of an ID3v2 frame: the raw content of the named frame, or nothing.
bool find_frame(const std::vector<uint8_t>& file, const char* name, std::vector<uint8_t>& content) {
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') return false;
    size_t size = (size_t(file[6]) << 21) | (size_t(file[7]) << 14) | (size_t(file[8]) << 7) | file[9];
    size_t at = 10, end = std::min(file.size(), 10 + size);
    while (at + 10 <= end && file[at] != 0) {
        size_t len = (size_t(file[at + 4]) << 24) | (size_t(file[at + 5]) << 16) | (size_t(file[at + 6]) << 8) | file[at + 7];
        if (at + 10 + len > end) return false;
        if (std::memcmp(&file[at], name, 4) == 0) {
            content.assign(file.begin() + long(at + 10), file.begin() + long(at + 10 + len));
            return true;
        }
        at += 10 + len;
    }
    return false;
}

// Text frames: byte 4 zero means UTF-16 (mark at 1..2, low bytes from 3 on), else 8-bit from byte 1.
std::string decode_text(const std::vector<uint8_t>& d) {
    std::string out;
    if (d.size() <= 1) return out;
    if (d.size() > 4 && d[4] != 0) {
        for (size_t i = 1; i < d.size() && d[i] != 0; ++i) out += char(d[i]);
    } else {
        for (size_t i = 3; i + 1 < d.size() && d[i] != 0; i += 2) out += char(d[i]);
    }
    return out;
}

// Comment: byte 11 non-zero means 8-bit (length - 5 bytes from byte 5), else UTF-16 from byte 10.
std::string decode_comment(const std::vector<uint8_t>& d) {
    std::string out;
    if (d.size() <= 5) return out;
    if (d.size() > 11 && d[11] != 0) {
        out.assign(d.begin() + 5, d.end());
    } else {
        for (size_t i = 10; i + 1 < d.size() && d[i] != 0; i += 2) out += char(d[i]);
    }
    return out;
}

// The step across the loop's seam, and the 90th percentile of the steps inside it: a cut
// through the music would jump by about the signal's own size, far above it.
struct Seam { float jump, p90; };
Seam seam_of(const std::vector<float>& x) {
    std::vector<float> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    std::sort(steps.begin(), steps.end());
    return {std::fabs(x.front() - x.back()), steps[steps.size() * 90 / 100]};
}

const char* const EXPECTED_TRACKS[TRACK_COUNT] = {
    "00-humming_lattice", "01-glass_orchard", "02-frost_chimes", "03-slow_tide", "04-quiet_prism",
    "05-lantern_drift", "06-vellum_sky", "07-crystal_hours", "08-still_water", "09-mica_dreams",
    "10-evening_glass", "11-circuit_run", "12-copper_pulse", "13-neon_stairs", "14-signal_drive",
    "15-gravel_beat", "16-voltage_garden", "17-lattice_engine", "18-iron_sparks", "19-night_shift",
    "20-final_stack"};

class GeneratedAudio : public ::testing::Test {
protected:
    static std::string dir;
    static void SetUpTestSuite() {
        dir = make_temp_dir();
        AudioOptions quick;
        quick.max_bars = QUICK_BARS;
        quick.sets = QUICK_SETS;
        ASSERT_TRUE(generate_audio_with(dir + "/Data", quick));
    }
    static void TearDownTestSuite() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    static std::string data() { return dir + "/Data"; }
};
std::string GeneratedAudio::dir;

TEST_F(GeneratedAudio, EveryTrackTheGameOpensExists) {
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(track_plan(i).file_stem, EXPECTED_TRACKS[i]);
        EXPECT_TRUE(exists(data() + "/MP3/" + EXPECTED_TRACKS[i] + ".mp3"));
    }
}

TEST_F(GeneratedAudio, EverySampleTheGameOpensExists) {
    for (const char* s : {"se28", "se29", "se40", "seV8", "se30", "seV19"})
        EXPECT_TRUE(exists(data() + "/Samples/" + s + ".mp3")) << s;
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(exists(data() + "/Samples/0/gltch0" + std::to_string(i) + ".mp3")) << i;
    for (int set : QUICK_SETS) {
        if (set == 0) continue;
        for (const char* s : {"sfx", "line", "rot", "gameover", "levelup", "quadro", "blocked", "powerbar"})
            EXPECT_TRUE(exists(data() + "/Samples/" + std::to_string(set) + "/" + s + ".mp3")) << set << " " << s;
    }
    // Every set the full run writes names the eight files a set must have.
    for (int set = 1; set <= SAMPLE_SET_COUNT; ++set) {
        std::vector<std::string> names = sample_file_names(set);
        for (const char* s : {"sfx", "line", "rot", "gameover", "levelup", "quadro", "blocked", "powerbar"}) {
            std::string want = std::to_string(set) + "/" + s + ".mp3";
            EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
        }
    }
}

TEST_F(GeneratedAudio, VariantCountsComeOutAsPlanned) {
    // The game tries numbers 10 down to 2 and lowers the count at each miss.
    for (int set : QUICK_SETS) {
        if (set == 0) continue;
        for (int f = 0; f < VARIANT_FAMILY_COUNT; ++f) {
            SCOPED_TRACE(std::to_string(set) + " " + VARIANT_FAMILY_STEMS[f]);
            const std::string base = data() + "/Samples/" + std::to_string(set) + "/" + VARIANT_FAMILY_STEMS[f];
            int count = 10;
            int present = 0;
            for (int k = 10; k >= 2; --k) {
                if (!exists(base + std::to_string(k) + ".mp3")) count = k - 1;
                else ++present;
            }
            EXPECT_EQ(count, planned_variants(set, f));
            EXPECT_EQ(present, planned_variants(set, f) - 1);   // no file the game would never play
            EXPECT_FALSE(exists(base + "1.mp3"));
        }
    }
    // Across all sets: one with no variants at all, one with all ten of a family.
    bool none = false, ten = false;
    for (int set = 1; set <= SAMPLE_SET_COUNT; ++set) {
        int total = 0;
        for (int f = 0; f < VARIANT_FAMILY_COUNT; ++f) {
            total += planned_variants(set, f);
            ten = ten || planned_variants(set, f) == 10;
        }
        none = none || total == VARIANT_FAMILY_COUNT;
    }
    EXPECT_TRUE(none);
    EXPECT_TRUE(ten);
    EXPECT_EQ(planned_variants(1, VARIANT_SFX), 1);
    EXPECT_GE(planned_variants(3, VARIANT_ROT), 4);
    EXPECT_LT(planned_variants(7, VARIANT_ROT), 4);
}

TEST_F(GeneratedAudio, TracksCarryTheirTagsInTheLayoutTheGameDecodes) {
    int utf16 = 0, eight_bit = 0;
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(i);
        const TrackPlan& plan = track_plan(i);
        std::vector<uint8_t> file = read_file(data() + "/MP3/" + plan.file_stem + ".mp3");
        std::vector<uint8_t> title, artist, comment;
        ASSERT_TRUE(find_frame(file, "TIT2", title));
        ASSERT_TRUE(find_frame(file, "TPE1", artist));
        ASSERT_TRUE(find_frame(file, "COMM", comment));
        EXPECT_EQ(decode_text(title), plan.title);
        EXPECT_EQ(decode_text(artist), plan.artist);
        EXPECT_EQ(decode_comment(comment), plan.comment);
        EXPECT_EQ(title[0], plan.utf16 ? 1 : 0);
        EXPECT_EQ(comment[0], plan.utf16 ? 1 : 0);
        EXPECT_EQ(std::string(comment.begin() + 1, comment.begin() + 4), "eng");
        (plan.utf16 ? utf16 : eight_bit)++;
        // The audio starts right after the tag with the LAME tag frame.
        size_t tag_end = 10 + ((size_t(file[6]) << 21) | (size_t(file[7]) << 14) | (size_t(file[8]) << 7) | file[9]);
        ASSERT_GT(file.size(), tag_end + 200);
        EXPECT_EQ(file[tag_end], 0xFF);
        std::string head(file.begin() + long(tag_end), file.begin() + long(tag_end + 200));
        EXPECT_TRUE(head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos);
    }
    EXPECT_GT(utf16, 0);
    EXPECT_GT(eight_bit, 0);
}

TEST(TrackTexts, FitTheBlockFontAndTheDecodersLengthRules) {
    const std::string font = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !\"#()*+,-./\\~:";
    for (int i = 0; i < TRACK_COUNT; ++i) {
        const TrackPlan& plan = track_plan(i);
        SCOPED_TRACE(plan.file_stem);
        for (const char* text : {plan.title, plan.artist, plan.comment})
            for (const char* c = text; *c; ++c) EXPECT_NE(font.find(*c), std::string::npos) << *c;
        EXPECT_GE(std::strlen(plan.title), 4u);     // else byte 4 of an 8-bit frame is zero
        EXPECT_GE(std::strlen(plan.artist), 4u);
        EXPECT_GE(std::strlen(plan.comment), 7u);   // else byte 11 of an 8-bit comment is zero
    }
}

TEST(TrackTable, EachTrackHasItsOwnKeyTempoAndLength) {
    for (int i = 0; i < TRACK_COUNT; ++i) {
        const TrackPlan& a = track_plan(i);
        SCOPED_TRACE(a.file_stem);
        EXPECT_EQ(a.kind, i == 0 ? TrackKind::INTRO : (i <= 10 ? TrackKind::AMBIENT : TrackKind::RHYTHMIC));
        for (int j = 0; j < i; ++j) {
            const TrackPlan& b = track_plan(j);
            EXPECT_FALSE(a.tonic % 12 == b.tonic % 12 && a.mode == b.mode) << b.file_stem;
            EXPECT_NE(a.bpm, b.bpm) << b.file_stem;
        }
        // Two to three minutes for the intro and the menus, three to four for a game track (the
        // whole form, as the full run renders it).
        const double seconds = form_seconds(a);
        EXPECT_GE(seconds, i == 0 ? 120.0 : 180.0);
        EXPECT_LE(seconds, i == 0 ? 180.0 : 240.0);
    }
}

TEST(Id3Tag, Utf16TitleHasTheGamesLayout) {
    TrackTags tags{"AB", "Artist", "Comment text", true};
    std::vector<uint8_t> tag = build_id3v2_tag(tags);
    std::vector<uint8_t> title, comment;
    ASSERT_TRUE(find_frame(tag, "TIT2", title));
    EXPECT_EQ(title, (std::vector<uint8_t>{0x01, 0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(find_frame(tag, "COMM", comment));
    EXPECT_EQ(comment[11], 0);
    EXPECT_EQ(decode_comment(comment), "Comment text");
    tags.utf16 = false;
    tag = build_id3v2_tag(tags);
    ASSERT_TRUE(find_frame(tag, "COMM", comment));
    EXPECT_EQ(comment.size(), 5u + std::strlen("Comment text"));
    EXPECT_EQ(decode_comment(comment), "Comment text");
}

TEST_F(GeneratedAudio, LoopsJoinWithoutAJumpBeforeAndAfterEncoding) {
    for (int i : {0, 3, 11, 18}) {
        SCOPED_TRACE(i);
        Pcm rendered = render_track(i, QUICK_BARS);
        Seam before = seam_of(rendered);
        EXPECT_LE(before.jump, before.p90);
        std::vector<float> decoded = decode_mp3(data() + "/MP3/" + track_plan(i).file_stem + ".mp3");
        // The LAME tag lets the decoder trim delay and padding: exactly the rendered loop comes back.
        ASSERT_EQ(decoded.size(), rendered.size());
        double error = 0.0, signal = 0.0;
        for (size_t k = 0; k < rendered.size(); ++k) {
            error += (decoded[k] - rendered[k]) * double(decoded[k] - rendered[k]);
            signal += rendered[k] * double(rendered[k]);
        }
        // The coder adds its noise at the seam as everywhere, and nothing more.
        const float noise = float(std::sqrt(error / double(rendered.size())));
        Seam after = seam_of(decoded);
        EXPECT_LE(after.jump, before.jump + 4.0f * noise);
        EXPECT_GT(10.0 * std::log10(signal / error), 15.0);   // in place, not shifted
    }
}

TEST_F(GeneratedAudio, TracksAreLevelledAndBelowTheCeiling) {
    for (int i = 0; i < TRACK_COUNT; ++i) {
        SCOPED_TRACE(i);
        std::vector<float> loop = decode_mp3(data() + "/MP3/" + track_plan(i).file_stem + ".mp3");
        ASSERT_FALSE(loop.empty());
        EXPECT_LE(peak_of(loop), TRACK_CEILING * 1.12f);   // the encoder may overshoot by a decibel
        EXPECT_LE(true_peak(loop), db_to_gain(-1.0));
        // A one-bar cut may be a bare kick that the ceiling holds down; whole tracks meet 1 LU.
        EXPECT_NEAR(integrated_loudness(loop, true), TRACK_LUFS, 1.5);
    }
}

TEST_F(GeneratedAudio, SamplesAreAudibleAndDoNotClip) {
    for (int set : QUICK_SETS) {
        for (const std::string& name : sample_file_names(set)) {
            SCOPED_TRACE(name);
            std::vector<float> pcm = decode_mp3(data() + "/Samples/" + name);
            ASSERT_GT(pcm.size(), 1000u);
            float peak = 0.0f;
            for (float x : pcm) peak = std::max(peak, std::fabs(x));
            EXPECT_GT(peak, 0.3f);
            EXPECT_LT(peak, 0.99f);
            // No encoder delay in front: a sound starts the moment the game plays it.
            if (set == 7) {
                size_t slash = name.rfind('/');
                EXPECT_EQ(pcm.size(), render_sample(set, name.substr(slash + 1, name.size() - slash - 5)).size());
            }
        }
    }
}

TEST(Samples, PowerbarTurnsRoundAtBothEndsWithoutAStep) {
    for (int set : {1, 11, 20}) {
        SCOPED_TRACE(set);
        Pcm p = render_sample(set, "powerbar");
        ASSERT_GT(p.size(), 22050u);
        Seam s = seam_of(p);
        EXPECT_LT(std::fabs(p.front()), s.p90);
        EXPECT_LT(std::fabs(p.back()), s.p90);
        // the same level at the start, the middle and the end
        auto level = [&](size_t from) { return rms_of(Pcm(p.begin() + long(from), p.begin() + long(from + 11025))); };
        float a = level(0), b = level(p.size() / 2 - 5512), c = level(p.size() - 11025);
        EXPECT_NEAR(a / b, 1.0f, 0.25f);
        EXPECT_NEAR(c / b, 1.0f, 0.25f);
    }
}

// The loudest 50 ms of every file of a set, by family ("sfx" holds sfx, sfx2, ...).
std::map<std::string, std::vector<double>> set_levels(int set) {
    std::map<std::string, std::vector<double>> levels;
    for (const std::string& name : sample_file_names(set)) {
        std::string stem = name.substr(name.rfind('/') + 1);
        stem = stem.substr(0, stem.size() - 4);
        std::string family = stem;
        while (!family.empty() && std::isdigit(static_cast<unsigned char>(family.back()))) family.pop_back();
        levels[family].push_back(loudest_window_db(render_sample(set, stem), 0.05));
    }
    return levels;
}

TEST(SampleBalance, EverySetKeepsItsSoundsInProportion) {
    for (int set = 1; set <= SAMPLE_SET_COUNT; ++set) {
        SCOPED_TRACE(set);
        auto levels = set_levels(set);
        const double quietest_line = *std::min_element(levels["line"].begin(), levels["line"].end());
        // What a player hears every second (a lock, a turn, a turn against the wall) is never
        // louder than a line clear.
        for (const char* frequent : {"sfx", "rot", "blocked"})
            for (double level : levels[frequent]) EXPECT_LE(level, quietest_line) << frequent;
        // The events (a clear, four lines, a new level, the end, a full bar) are within 3 dB.
        double low = 0.0, high = -100.0;
        for (const char* event : {"line", "quadro", "levelup", "gameover", "powerbar"})
            for (double level : levels[event]) {
                low = std::min(low, level);
                high = std::max(high, level);
            }
        EXPECT_LE(high - low, 3.0);
        EXPECT_GT(low, -20.0);   // and each is there to be heard
    }
}

TEST(Samples, UnknownNamesGiveNothing) {
    EXPECT_TRUE(render_sample(1, "sfx1").empty());      // variant 1 is the file without a number
    EXPECT_TRUE(render_sample(1, "sfx11").empty());
    EXPECT_TRUE(render_sample(1, "nonsense").empty());
    EXPECT_TRUE(render_sample(21, "sfx").empty());
    EXPECT_FALSE(render_sample(20, "quadro10").empty());
}

TEST_F(GeneratedAudio, TwoRunsWriteTheSameBytes) {
    std::string again = make_temp_dir();
    AudioOptions quick;
    quick.max_bars = QUICK_BARS;
    quick.tracks = {5, 14};
    quick.sets = {0, 7};
    quick.threads = 1;                 // a different order of work must not matter
    ASSERT_TRUE(generate_audio_with(again + "/Data", quick));
    std::vector<std::string> names = {"MP3/05-lantern_drift.mp3", "MP3/14-signal_drive.mp3"};
    for (int set : quick.sets)
        for (const std::string& n : sample_file_names(set)) names.push_back("Samples/" + n);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> a = read_file(data() + "/" + n), b = read_file(again + "/Data/" + n);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
    }
    std::system(("rm -rf '" + again + "'").c_str());
}

TEST(AudioFailures, AFileThatCannotBeWrittenFailsTheRun) {
    std::string dir = make_temp_dir();
    // A directory where a track should go: the write fails and the run says so.
    ASSERT_EQ(mkdir((dir + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/Data/MP3").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/Data/MP3/04-quiet_prism.mp3").c_str(), 0755), 0);
    AudioOptions quick;
    quick.max_bars = 1;
    quick.tracks = {4};
    quick.sets = {0};
    EXPECT_FALSE(generate_audio_with(dir + "/Data", quick));
    // A file where the Data directory should be: nothing can be created.
    std::ofstream(dir + "/plain").put('x');
    EXPECT_FALSE(generate_audio_with(dir + "/plain", quick));
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
