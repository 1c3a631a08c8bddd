// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/music_tracks.h: the 21 tracks of the game (file names, tags, key, tempo and
// form of each) and the composers that render them as seamless loops.
#pragma once
#include <cstdint>
#include <vector>

#include "assetgen/mp3_writer.h"
#include "assetgen/synth_core.h"

constexpr int TRACK_COUNT = 21;      // 0 intro and menus, 1..10 ambient, 11..20 rhythmic

enum class TrackKind { INTRO, AMBIENT, RHYTHMIC };

// Scales as semitone steps from the tonic.
enum Mode : int { MODE_MAJOR = 0, MODE_MINOR, MODE_DORIAN, MODE_LYDIAN, MODE_MIXOLYDIAN, MODE_COUNT };

struct TrackPlan {
    const char* file_stem;      // "00-humming_lattice": Data/MP3/<stem>.mp3
    const char* title;          // TIT2
    const char* artist;         // TPE1
    const char* comment;        // COMM, the ticker under the board
    bool utf16;                 // tags in UTF-16 instead of 8-bit text
    TrackKind kind;
    int tonic;                  // MIDI note of the key's tonic in the bass octave
    Mode mode;
    double bpm;
    int beats_per_bar;
    int progression[8];         // scale degrees (0 = tonic chord)
    int bridge[8];              // the second progression, for the sections that leave home
    int chords;                 // used entries of progression and of bridge
    int bars_per_chord;
    int palette;                // the composer's instrument set for this track
    uint32_t seed;
};

const TrackPlan& track_plan(int index);          // 0..20

// The form: a row of sections (eight bars of a groove, or one round of the chords of an ambient
// track), each with its part in the arrangement. The row is chosen so the intro track runs about
// two and a half minutes and every game track about three and a half.
enum class Section { INTRO, THEME, VARIATION, DEVELOP, BREAKDOWN, BUILD, DROP, RETURN, OUTRO };
struct FormSection {
    Section role;
    bool bridge;        // harmony from the bridge progression instead of the main one
    int occurrence;     // how many sections of the same role came before
};
std::vector<FormSection> track_form(const TrackPlan& plan);
int section_bars(const TrackPlan& plan);
int form_bars(const TrackPlan& plan);            // bars of the whole form
double form_seconds(const TrackPlan& plan);
TrackTags track_tags(const TrackPlan& plan);

// Renders one period of the track's loop, mixed and levelled: the end runs on into the start.
// max_bars > 0 cuts the form to at most that many bars (the tests' quick setting).
Pcm render_track(int index, int max_bars);

// Level targets shared by the mastering and the tests.
constexpr float TRACK_CEILING = 0.72f;      // peak before encoding (room for the samples on top)
constexpr double TRACK_LUFS = -18.0;        // integrated loudness of every track
