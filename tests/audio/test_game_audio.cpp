// SPDX-License-Identifier: GPL-3.0-or-later
// tests/audio/test_game_audio.cpp: the game's audio on the layer without a device, over a Data
// directory made here: start-up and its failures, the music choices, sample sets and their
// variants, the fixed channels, keeping the music playing and the tag texts.
#include "audio/game_audio.h"
#include "audio/game_audio_local.h"
#include "audio/sound_layer.h"
#include "audio_fixtures.h"
#include "base/settings.h"
#include "base/platform.h"
#include "base/random.h"
#include "base/screen_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each set's sfx decodes to its own length, so a test can tell which set is loaded.
int32_t sfx_length(int32_t set) { return 1500 + 10 * set; }

// Null until data_root() first runs, then the owner of the shared tree. A plain pointer leaves the
// moment of deletion to DataCleanup.
fixtures::TempDir* root = nullptr;

// Removes the shared tree once all tests ran (death-test children exit before this).
class DataCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        delete root;
        // With the null, a later data_root() would build a new tree instead of returning the path
        // of a deleted one.
        root = nullptr;
    }
};
::testing::Environment* const data_cleanup = ::testing::AddGlobalTestEnvironment(new DataCleanup);

// Builds the whole Data tree once; tests that take files away work on a copy.
const std::string& data_root() {
    if (root) return root->path;
    root = new fixtures::TempDir();
    const std::string base = root->path + "/Data/";
    fs::create_directories(base + "MP3");
    fs::create_directories(base + "Samples/0");
    // Every track shares these 0.2 seconds of tone (8820 / 44100), so the tests tell tracks apart
    // by their TIT2 title and by the sample set that comes with them.
    std::vector<uint8_t> track = fixtures::encode_mp3(fixtures::sine(8820, 441.0, 9000.0));
    std::vector<uint8_t> blip = fixtures::encode_mp3(fixtures::sine(1200, 880.0, 8000.0));
    // Must run before the loop, which takes the file paths from music_playlist.
    fill_music_playlist();
    for (int32_t i = 0; i < MUSIC_TRACK_COUNT; ++i) {
        char title[16];
        std::snprintf(title, sizeof title, "Track %02d", int(i));
        std::vector<uint8_t> tag = fixtures::id3v2_tag(3, {{"TIT2", fixtures::text(title)}});
        fixtures::write_file(root->path + "/" + music_playlist[i], fixtures::concat(tag, track));
    }
    for (int i = 1; i <= 5; ++i) {
        fixtures::write_file(base + "Samples/0/gltch0" + std::to_string(i) + ".mp3", blip);
    }
    for (const char* name : {"se28", "se29", "se40", "seV8", "se30", "seV19"}) {
        fixtures::write_file(base + "Samples/" + name + ".mp3", blip);
    }
    for (int32_t n = 1; n <= 20; ++n) {
        const std::string dir = base + "Samples/" + std::to_string(n) + "/";
        fs::create_directories(dir);
        // Set 3 gets 1530 samples, set 7 gets 1570. Gapless decoding gives back the exact count,
        // which ChangeTrackMapsTheMusicChoice compares.
        fixtures::write_file(dir + "sfx.mp3",
                             fixtures::encode_mp3(fixtures::sine(sfx_length(n), 500.0, 8000.0)));
        for (const char* name : {"line", "rot", "gameover", "levelup", "quadro", "blocked", "powerbar"}) {
            fixtures::write_file(dir + name + ".mp3", blip);
        }
    }
    // Set 3 has no sfx4 although it has sfx5, and set 7 stops at rot3 where set 3 goes on to rot4.
    // VariantCountingEndsAtTheFirstGap depends on both, so keep these gaps when adding files.
    const char* variants[] = {"3/sfx2", "3/sfx3", "3/sfx5", "3/rot2", "3/rot3", "3/rot4",
                              "7/rot2", "7/rot3", "5/sfx2", "5/sfx3", "5/sfx4", "5/sfx5",
                              "5/sfx6", "5/sfx7", "5/sfx8", "5/sfx9", "5/sfx10"};
    for (const char* v : variants) {
        // The number is read after the x of "sfx": 5/sfx10 gives 2000 + 100 * 10 = 3000 samples.
        // The rot names have no x and all get 2000.
        int32_t length = 2000 + 100 * std::atoi(std::strchr(v, 'x') ? std::strchr(v, 'x') + 1 : "0");
        fixtures::write_file(base + "Samples/" + v + ".mp3",
                             fixtures::encode_mp3(fixtures::sine(length, 600.0, 8000.0)));
    }
    return root->path;
}

// Puts back what single tests change, such as the volumes, the music choice and the device switch.
// It has to run before start_audio(), which takes the volumes and the device choice from here.
void prepare_globals() {
    message_boxes_enabled = false;
    audio_use_device = false;
    settings.music_volume = 255;
    settings.sfx_volume = 255;
    screen_state = SCREEN_MENU;
    music_choice = MUSIC_ALL;
    fill_music_playlist();
}

// Frames are stereo, hence two samples each. This is also the tests' clock: without a device,
// sounds move on and end only as frames are pulled here.
std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    sound_mix_frames(out.data(), frames);
    return out;
}

int32_t loudest(const std::vector<int16_t>& v) {
    int32_t m = 0;
    // Widened before abs, because 32768, the magnitude of -32768, does not fit in 16 bits. An
    // empty buffer gives 0.
    for (int16_t x : v) m = std::max(m, std::abs(int32_t(x)));
    return m;
}

std::string tag_text(const char* frame, int32_t out_size = 64) {
    // Filled with '#' so that the reader has to write its own terminator; leftovers would show up
    // in the compared text.
    std::vector<char> out(static_cast<size_t>(out_size), '#');
    if (!read_track_tag(frame, out.data(), out_size)) return "(none)";
    return std::string(out.data());
}

class GameAudio : public ::testing::Test {
protected:
    // Taken when the fixture is constructed, before SetUp moves into the Data tree; the game opens
    // its files by relative path.
    std::string old_directory = fs::current_path().string();
    void SetUp() override {
        fs::current_path(data_root());
        prepare_globals();
        // Deliberately non-zero, so that the start-up test can see start_audio() clear the peaks.
        for (float& p : spectrum_peaks) p = 1.0f;
        start_audio();
    }
    void TearDown() override {
        stop_audio();
        screen_state = SCREEN_MENU;
        fs::current_path(old_directory);
    }
};

TEST_F(GameAudio, StartLeavesTheIntroPausedTheUnitsOffAndTheSamplesLoaded) {
    ASSERT_NE(intro_stream, 0);
    // A paused channel still counts as playing, so the silence checked next is what shows the
    // pause.
    EXPECT_TRUE(sound_is_playing(intro_channel));
    EXPECT_EQ(loudest(mix(4096)), 0);                 // paused until the intro screen says so
    EXPECT_NE(lowpass_unit, 0);
    EXPECT_NE(static_unit, 0);
    EXPECT_EQ(dsp_frame_bytes, 8);
    EXPECT_EQ(audio_mixer_type, sound_mixer_type());
    for (float p : spectrum_peaks) ASSERT_EQ(p, 0.0f);
    for (int32_t s : glitch_samples) EXPECT_NE(s, 0);
    for (int32_t s : sample_slots.fixed) EXPECT_NE(s, 0);
    EXPECT_EQ(close_audio_hook, &sound_close);
    sound_set_paused(intro_channel, false);
    EXPECT_GT(loudest(mix(4096)), 5000);
    EXPECT_GT(sound_spectrum()[10], 0.05f);          // 441 Hz sits in bin 10
}

TEST_F(GameAudio, SettingsVolumesApplyFromTheFirstSound) {
    // The volumes are picked up during start-up, so the layer started by SetUp has to go before
    // they are changed.
    stop_audio();
    settings.music_volume = 0;
    settings.sfx_volume = 0;
    start_audio();
    sound_set_paused(intro_channel, false);
    play_sample(SAMPLE_SE28);
    EXPECT_EQ(loudest(mix(4096)), 0);
}

TEST_F(GameAudio, TheStaticRunsBeforeTheLowpass) {
    // Silence in, the static's noise out: through the low-pass afterwards it comes out smooth;
    // in the other order its raw steps of several hundred would show.
    static_level.store(126.0f);
    set_effect_unit(static_unit, true);
    set_effect_unit(lowpass_unit, true);
    const int32_t block = sound_effect_buffer_frames();
    std::vector<int16_t> out;
    // Only the last of the four blocks is kept, which gives the filter time to settle after being
    // switched on.
    for (int i = 0; i < 4; ++i) out = mix(block);
    int32_t largest_step = 0;
    for (int32_t f = 1; f < block; ++f) {
        // Samples 2f and 2f - 2 are the left channel of neighbouring frames; comparing adjacent
        // samples would mix left with right.
        largest_step = std::max(largest_step, std::abs(out[size_t(2 * f)] - out[size_t(2 * f - 2)]));
    }
    EXPECT_GT(loudest(out), 100);
    EXPECT_LT(largest_step, 40);
    set_effect_unit(lowpass_unit, false);
    out = mix(block);
    EXPECT_GT(loudest(out), 800);                     // the static alone: raw noise
    set_effect_unit(static_unit, false);
    EXPECT_EQ(loudest(mix(block)), 0);
    static_level.store(0.0f);
}

TEST_F(GameAudio, StopAudioReleasesEverything) {
    // Loads a track and its sample set first, so that there are music handles and family slots to
    // release.
    change_track(2);
    stop_audio();
    EXPECT_FALSE(sound_started());
    EXPECT_EQ(intro_stream, 0);
    EXPECT_EQ(music_stream, 0);
    EXPECT_EQ(music_channel, -1);
    for (int32_t s : glitch_samples) EXPECT_EQ(s, 0);
    for (int32_t s : sample_slots.fixed) EXPECT_EQ(s, 0);
    for (int32_t s : sample_slots.family[FAMILY_SFX]) EXPECT_EQ(s, 0);
    start_audio();                                    // for TearDown
}

// The choice and the requested number n go in; slot is the playlist track expected to play.
struct TrackCase { int32_t choice; int32_t n; int32_t slot; };   // slot 0: nothing changes

// Ambient and rythmic accept odd numbers only and pack them into ten slots each: ambient 3 gives
// (3 + 1) / 2 = 2, rythmic 19 gives 10 + (19 + 1) / 2 = 20. Even numbers are ignored there. With
// MUSIC_ALL the number is the slot itself, from 1 to 20, and 0 or 21 is ignored.
TEST_F(GameAudio, ChangeTrackMapsTheMusicChoice) {
    const TrackCase cases[] = {
        {MUSIC_AMBIENT, 1, 1}, {MUSIC_AMBIENT, 2, 0}, {MUSIC_AMBIENT, 3, 2}, {MUSIC_AMBIENT, 19, 10},
        {MUSIC_RYTHMIC, 1, 11}, {MUSIC_RYTHMIC, 4, 0}, {MUSIC_RYTHMIC, 19, 20},
        {MUSIC_ALL, 20, 20}, {MUSIC_ALL, 7, 7}, {MUSIC_ALL, 21, 0}, {MUSIC_ALL, 0, 0}};
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.choice * 100 + c.n);
        music_choice = c.choice;
        // Gives each case a known starting track under its own choice: slot 1 for ambient and all,
        // slot 11 for rythmic. An ignored number must leave that track in place.
        change_track(1);
        const int32_t before = music_track;
        const int32_t old_channel = music_channel;
        change_track(c.n);
        const int32_t slot = c.slot ? c.slot : before;
        EXPECT_EQ(music_track, slot);
        // An accepted number gets a new channel handle even when the track stays the same, as for
        // ambient 1 where slot 1 is already playing. An ignored one keeps the old handle.
        EXPECT_EQ(c.slot == 0, music_channel == old_channel);
        char title[16];
        std::snprintf(title, sizeof title, "Track %02d", int(slot));
        EXPECT_EQ(tag_text("TIT2"), title);
        // The sample set follows the track.
        EXPECT_EQ(sound_sample_length(sample_slots.family[FAMILY_SFX][1]), sfx_length(slot));
        EXPECT_TRUE(sound_is_playing(music_channel));
    }
    // Started at once, at the music volume.
    EXPECT_GT(loudest(mix(4096)), 5000);
}

TEST_F(GameAudio, GameMusicStartsAtTheMusicVolumeOfItsStart) {
    settings.music_volume = 0;                        // lowered in the options
    change_track(1);
    // At volume zero the channel still runs, so silence here must not be read as stopped.
    EXPECT_TRUE(sound_is_playing(music_channel));
    EXPECT_EQ(loudest(mix(4096)), 0);
    settings.music_volume = 255;                      // taken at the next start only
    EXPECT_EQ(loudest(mix(4096)), 0);
    change_track(2);
    EXPECT_GT(loudest(mix(4096)), 5000);
}

TEST_F(GameAudio, VariantCountingEndsAtTheFirstGap) {
    load_sample_set(3);   // sfx, sfx2, sfx3, sfx5; rot to rot4; one each of the others
    // The slot index is the variant number, with the unnumbered file at 1. The count runs 1, 2, 3
    // and ends at the missing sfx4, so sfx5 sits in its slot but is outside the range play_variant
    // draws from.
    EXPECT_EQ(variant_count[FAMILY_SFX], 3);
    EXPECT_EQ(variant_count[FAMILY_ROT], 4);
    EXPECT_EQ(variant_count[FAMILY_QUADRO], 1);
    EXPECT_EQ(variant_count[FAMILY_LINE], 1);
    EXPECT_NE(sample_slots.family[FAMILY_SFX][5], 0);   // loaded, never played
    EXPECT_EQ(sample_slots.family[FAMILY_SFX][4], 0);
    // A smaller set loaded after a larger one shows whether slots of the previous set are emptied
    // rather than left behind.
    load_sample_set(7);   // rot2, rot3 only: the old rot4 goes
    EXPECT_EQ(variant_count[FAMILY_ROT], 3);
    EXPECT_EQ(sample_slots.family[FAMILY_ROT][4], 0);
    EXPECT_EQ(variant_count[FAMILY_SFX], 1);
    EXPECT_EQ(sample_slots.family[FAMILY_SFX][5], 0);
    load_sample_set(5);   // sfx2..sfx10
    EXPECT_EQ(variant_count[FAMILY_SFX], 10);
}

TEST_F(GameAudio, PlayVariantDrawsOnceFromTheSharedGenerator) {
    load_sample_set(5);
    const uint32_t seeds[] = {1, 2, 77, 1000, 123456789, 4000000000u};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        random_state = seed;
        // The expected generator step, worked out here independently of the game; unsigned
        // arithmetic wraps modulo 2^32. Seed 1 gives 214013 + 2531011 = 2745024, and bits 16 to 30
        // of that make r = 41.
        const uint32_t next_state = seed * 214013u + 2531011u;
        const int32_t r = int32_t((next_state >> 16) & 0x7FFF);
        const int32_t channel = play_variant(FAMILY_SFX);
        EXPECT_EQ(random_state, next_state);
        // Scales r from 0..32767 to variants 1..10. For r = 41, 410 / 32768 is 0, so variant 1
        // plays; the largest r, 32767, gives 9 + 1 = 10.
        EXPECT_EQ(sound_channel_sample(channel), sample_slots.family[FAMILY_SFX][r * 10 / 32768 + 1]);
    }
    // A set with only the unnumbered files always plays those.
    random_state = 5;
    EXPECT_EQ(sound_channel_sample(play_variant(FAMILY_QUADRO)), sample_slots.family[FAMILY_QUADRO][1]);
}

TEST_F(GameAudio, BlockedCutsItselfOffAndSe30NeverOverlaps) {
    load_sample_set(1);
    const int32_t first = play_sample(SAMPLE_BLOCKED);
    const int32_t second = play_sample(SAMPLE_BLOCKED);
    // The low five bits of a handle are the channel number. Both plays share that number but have
    // different handles, so the first can be reported as ended while the second sounds.
    EXPECT_EQ(first & 31, BLOCKED_CHANNEL);
    EXPECT_EQ(second & 31, BLOCKED_CHANNEL);
    EXPECT_FALSE(sound_is_playing(first));
    EXPECT_TRUE(sound_is_playing(second));

    const int32_t step = play_sample(SAMPLE_SE30);
    EXPECT_EQ(step & 31, SE30_CHANNEL);
    EXPECT_EQ(play_sample(SAMPLE_SE30), -1);          // channel 30 still busy
    EXPECT_TRUE(sound_is_playing(step));
    // 4096 frames outlast the 1200 samples of the blip, so channel 30 is free again afterwards.
    mix(4096);                                         // the step ends
    EXPECT_FALSE(sound_is_playing(step));
    EXPECT_EQ(play_sample(SAMPLE_SE30) & 31, SE30_CHANNEL);

    for (int32_t s = SAMPLE_GAMEOVER; s < NAMED_SAMPLE_COUNT; ++s) {
        SCOPED_TRACE(s);
        // SE30 is excused because the play just above still occupies its channel, and a refused
        // play returns -1.
        EXPECT_TRUE(sound_is_playing(play_sample(NamedSample(s))) || s == SAMPLE_SE30);
    }
}

TEST_F(GameAudio, PowerbarLoopsUntilLoopingIsSwitchedOff) {
    load_sample_set(1);
    const int32_t channel = play_sample(SAMPLE_POWERBAR);
    set_channel_loop_mode(channel, LOOP_BACK_AND_FORTH);
    // 44100 frames are more than 36 lengths of the 1200-sample blip, so only a looping channel can
    // still be playing.
    mix(44100);
    EXPECT_TRUE(channel_playing(channel));
    set_channel_loop_mode(channel, LOOP_OFF);
    // Switching the loop off lets the current pass run out instead of cutting it, so some mixing
    // is needed before the channel ends.
    mix(4096);
    EXPECT_FALSE(channel_playing(channel));
}

TEST_F(GameAudio, ScoreTableRestartsTheIntroAndTheMenuContinuesIt) {
    sound_set_paused(intro_channel, false);
    const int32_t block = sound_effect_buffer_frames();
    // Kept as the reference for both halves of the test: the continued intro must differ from it
    // and the restarted one must match it.
    std::vector<int16_t> opening = mix(2 * block);
    stop_intro_music();                               // a game starts
    EXPECT_FALSE(sound_is_playing(intro_channel));
    // stop_intro_music() ends the channel but keeps the stream open, which is what makes
    // continuing possible.
    EXPECT_NE(intro_stream, 0);

    screen_state = SCREEN_MENU;                       // back to the menu: it continues
    keep_music_playing(intro_stream, intro_channel);
    EXPECT_TRUE(sound_is_playing(intro_channel));
    std::vector<int16_t> continued = mix(block);
    EXPECT_GT(loudest(continued), 5000);
    int32_t differ = 0;
    for (int32_t i = 0; i < 2 * block; ++i) differ += continued[size_t(i)] != opening[size_t(i)];
    // The block holds 2 * block samples, so more than half of them must differ from the opening.
    EXPECT_GT(differ, block);

    stop_intro_music();
    screen_state = SCREEN_SCORES;                     // the score table: from the beginning
    keep_music_playing(intro_stream, intro_channel);
    std::vector<int16_t> restarted = mix(2 * block);
    // Compares two whole blocks sample by sample, allowing a difference of 2; starting from any
    // later place in the tone would show here.
    for (size_t i = 0; i < opening.size(); ++i) ASSERT_NEAR(restarted[i], opening[i], 2) << i;

    const int32_t channel = intro_channel;            // still playing: nothing happens
    keep_music_playing(intro_stream, intro_channel);
    EXPECT_EQ(intro_channel, channel);
}

TEST_F(GameAudio, ClosingTheGameMusicForgetsItsHandles) {
    change_track(1);
    ASSERT_NE(music_stream, 0);
    // Copied first, because closing sets music_channel to -1 and the old handle could no longer be
    // asked about.
    const int32_t channel = music_channel;
    close_game_music();
    EXPECT_EQ(music_stream, 0);
    EXPECT_EQ(music_channel, -1);
    EXPECT_FALSE(sound_is_playing(channel));
    // Tags are read through music_stream, so no text is available once it is closed.
    EXPECT_EQ(tag_text("TIT2"), "(none)");
}

// content is the raw frame body, encoding byte included, and out_size is the whole buffer with
// room for the terminator.
struct TagTextCase { const char* what; const char* frame; std::vector<uint8_t> content;
                     int32_t out_size; const char* expect; };

TEST_F(GameAudio, TrackTagTextsDecodeToEightBits) {
    // Takes ints so that letters and values such as 0xFF can share one list without narrowing
    // errors.
    auto b = [](std::initializer_list<int> list) {
        std::vector<uint8_t> out;
        for (int v : list) out.push_back(uint8_t(v));
        return out;
    };
    // The first byte is the encoding: 0 for 8-bit text, 1 for UTF-16, here little-endian after the
    // mark FF FE. COMM adds a three-letter language and a zero-terminated description before the
    // text itself. An out_size of 3 holds two characters and the terminator, so "Hello" comes back
    // as "He".
    const TagTextCase cases[] = {
        {"UTF-16 AB", "TIT2", b({1, 0xFF, 0xFE, 'A', 0, 'B', 0, 0, 0}), 64, "AB"},
        {"UTF-16 without terminator", "TIT2", b({1, 0xFF, 0xFE, 'A', 0, 'B', 0}), 64, "AB"},
        {"UTF-16 odd last byte", "TPE1", b({1, 0xFF, 0xFE, 'A', 0, 'B'}), 64, "A"},
        {"8-bit without terminator", "TIT2", b({0, 'H', 'e', 'l', 'l', 'o'}), 64, "Hello"},
        {"8-bit stops at zero", "TPE1", b({0, 'A', 'B', 'C', 'D', 0, 'x'}), 64, "ABCD"},
        {"8-bit shorter than five", "TIT2", b({0, 'A'}), 64, "A"},
        {"text of length 1", "TIT2", b({0}), 64, "(none)"},
        {"cut to the buffer", "TIT2", b({0, 'H', 'e', 'l', 'l', 'o'}), 3, "He"},
        {"UTF-16 cut to the buffer", "TIT2", b({1, 0xFF, 0xFE, 'A', 0, 'B', 0, 'C', 0}), 2, "A"},
        {"comment 8-bit", "COMM", b({0, 'e', 'n', 'g', 0, 'N', 'i', 'c', 'e', ' ', 't', 'u', 'n', 'e'}),
         64, "Nice tune"},
        {"comment short", "COMM", b({0, 'e', 'n', 'g', 0, 'O', 'K'}), 64, "OK"},
        {"comment UTF-16", "COMM", b({1, 'e', 'n', 'g', 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'H', 0, 'i', 0}),
         64, "Hi"},
        {"comment of length 5", "COMM", b({0, 'e', 'n', 'g', 0}), 64, "(none)"},
    };
    fixtures::TempDir dir;
    std::vector<uint8_t> audio = fixtures::encode_mp3(fixtures::sine(2000, 300.0, 3000.0));
    int index = 0;
    for (const TagTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("tag" + std::to_string(index++) + ".mp3");
        fixtures::write_file(path, fixtures::concat(fixtures::id3v2_tag(3, {{c.frame, c.content}}), audio));
        // Goes straight into the global that read_track_tag works from, so no playlist entry or
        // sample set is needed.
        music_stream = sound_open_stream(path.c_str());
        ASSERT_NE(music_stream, 0);
        EXPECT_EQ(tag_text(c.frame, c.out_size), c.expect);
        // The file holds a single frame, so asking for a different one must find nothing.
        EXPECT_EQ(tag_text(std::strcmp(c.frame, "COMM") == 0 ? "TIT2" : "COMM"), "(none)");
        sound_close_stream(music_stream);
        // Cleared so that stop_audio() in TearDown does not meet a handle that is already closed.
        music_stream = 0;
    }
}

TEST(GameAudioStopped, SoundEventsAreHarmlessWithoutTheLayer) {
    // Uses no fixture, so it relies on earlier tests having stopped the layer in their TearDown.
    ASSERT_FALSE(sound_started());
    random_state = 42;
    EXPECT_EQ(play_variant(FAMILY_LINE), -1);
    EXPECT_NE(random_state, 42u);                     // the game's draws do not depend on sound
    EXPECT_EQ(play_sample(SAMPLE_BLOCKED), -1);
    music_choice = MUSIC_ALL;
    change_track(3);
    EXPECT_EQ(music_stream, 0);
    load_sample_set(3);
    // -1 is what a failed play returns and 0 marks a missing unit; game code can hand either on,
    // so the calls must accept them.
    set_channel_frequency(-1, 22050);
    set_channel_loop_mode(-1, 4);
    set_effect_unit(0, true);
    EXPECT_FALSE(channel_playing(-1));
    stop_intro_music();
    close_game_music();
    char text[8];
    EXPECT_FALSE(read_track_tag("TIT2", text, sizeof text));
    // A failed read still terminates the buffer, so a caller that ignores the result gets an empty
    // string.
    EXPECT_EQ(text[0], 0);
}

// --- failures: each ends the program with its message and exit status 0 -----------------

struct FailureCase { const char* missing; const char* text; };

// Each test gets its own copy of the Data tree because files are renamed in it. The audio is not
// started in SetUp, since start-up itself is what some tests expect to fail.
class AudioFailures : public ::testing::Test {
protected:
    std::string old_directory = fs::current_path().string();
    fixtures::TempDir copy;
    void SetUp() override {
        fs::copy(data_root() + "/Data", copy.path + "/Data", fs::copy_options::recursive);
        fs::current_path(copy.path);
        prepare_globals();
    }
    // Leaves the directory before the copy member is destroyed and its tree removed.
    void TearDown() override { fs::current_path(old_directory); }
};

TEST_F(AudioFailures, StartUpNamesWhatIsMissing) {
    const FailureCase cases[] = {
        {"Data/MP3/00-humming_lattice.mp3", "Could not open mp3 for intro"},
        {"Data/Samples/0/gltch03.mp3", "Could not open Data/Samples/0/gltch03.mp3"},
        {"Data/Samples/seV8.mp3", "Could not open Data/Samples/seV8.mp3"},
        {"Data/Samples/seV19.mp3", "Could not open Data/Samples/seV19.mp3"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string kept = std::string(c.missing) + ".kept";
        // Renaming hides one file at a time; it is put back at the end of the pass, so each case
        // fails for its own file alone.
        fs::rename(c.missing, kept);
        // The statement runs in a child process, so the exit ends that child and the loop goes on.
        // The pattern is anchored at both ends: the message must be everything written to stderr.
        EXPECT_EXIT(start_audio(), ::testing::ExitedWithCode(0), std::string("^kolvane 3000: ") + c.text + "\n$");
        fs::rename(kept, c.missing);
    }
}

TEST_F(AudioFailures, NoDeviceIsTheInitMessage) {
    audio_use_device = true;
    // The child process inherits the environment, so the driver name has to be set before
    // EXPECT_EXIT.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // The box names what failed; SDL's reason comes first on stderr.
    EXPECT_EXIT(start_audio(), ::testing::ExitedWithCode(0),
                "^audio: [^\n]*no_such_driver[^\n]*\nkolvane 3000: Could not init audio\n$");
    // Set back to SDL's dummy driver, so that later tests in this process do not inherit the bad
    // name.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(AudioFailures, TrackChangeNamesTheMissingTrackOrSample) {
    const FailureCase cases[] = {
        {"Data/MP3/07-crystal_hours.mp3", "Could not open mp3 for artist 7"},
        {"Data/Samples/7/sfx.mp3", "Could not open Data/Samples/7/sfx.mp3"},
        {"Data/Samples/7/line.mp3", "Could not open Data/Samples/7/line.mp3"},
        {"Data/Samples/7/rot.mp3", "Could not open Data/Samples/7/rot.mp3"},
        {"Data/Samples/7/gameover.mp3", "Could not open Data/Samples/7/gameover.mp3"},
        {"Data/Samples/7/levelup.mp3", "Could not open Data/Samples/7/levelup.mp3"},
        {"Data/Samples/7/quadro.mp3", "Could not open Data/Samples/7/quadro.mp3"},
        {"Data/Samples/7/blocked.mp3", "Could not open Data/Samples/7/blocked.mp3"},
        {"Data/Samples/7/powerbar.mp3", "Could not open Data/Samples/7/powerbar.mp3"},
    };
    // Started once in the parent, so each child begins with a running layer and only the track
    // change can fail. prepare_globals() chose MUSIC_ALL, which makes 7 mean slot 7 and sample set
    // 7.
    start_audio();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string kept = std::string(c.missing) + ".kept";
        fs::rename(c.missing, kept);
        EXPECT_EXIT(change_track(7), ::testing::ExitedWithCode(0), std::string("^kolvane 3000: ") + c.text + "\n$");
        fs::rename(kept, c.missing);
    }
    // The parent never changed track itself; it only has to close the layer it started, leaving it
    // stopped for whichever test follows.
    stop_audio();
}

}  // namespace
