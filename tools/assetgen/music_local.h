// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/music_local.h: what the composers share: scales, chords, melodies, the loop
// mixer with its reverb and echo sends, and the mastering. Only music_*.cpp include this.
#pragma once
#include <map>
#include <vector>

#include "assetgen/music_tracks.h"
#include "assetgen/synth_core.h"

// Scale degrees count 7 to the octave; degree 0 is the tonic at plan.tonic.
int degree_to_midi(const TrackPlan& plan, int degree);
// Nearest degree to `near` that is a tone of the triad (or seventh chord) on chord_degree.
int snap_to_chord(int near, int chord_degree, bool with_seventh);
bool is_chord_tone(int degree, int chord_degree, bool with_seventh);
// Lowest degree whose note is at or above a MIDI note.
int degree_at_or_above(const TrackPlan& plan, int midi);
// The same scale step moved by octaves into [low, low + 7).
int place_in_octave(int degree, int low);

// The timeline of one loop period.
struct LoopClock {
    double beat_frames;        // frames per beat (not whole)
    int beats_per_bar;
    int bars;
    int64_t frames;            // the loop's length
    int64_t at(double beat) const;   // frame of a beat position
    double seconds(double beats) const { return beats * beat_frames / SYNTH_RATE; }
};
LoopClock make_clock(const TrackPlan& plan, int bars);

// The chord (scale degree) under a bar: from the progression, or from the bridge in the
// sections that take it.
int chord_at_bar(const TrackPlan& plan, int bar);

// Three buses over the loop: dry, a reverb send and an echo send (the echo also feeds the reverb).
// A fourth bus is ducked under the kick (its gain dips at each duck() and swells back), which
// makes room for the kick and gives the pads and bass their pulse.
struct LoopMix {
    Pcm dry, reverb_send, echo_send, ducked, duck_gain;
    explicit LoopMix(int64_t frames)
        : dry(static_cast<size_t>(frames)), reverb_send(static_cast<size_t>(frames)),
          echo_send(static_cast<size_t>(frames)), ducked(static_cast<size_t>(frames)),
          duck_gain(static_cast<size_t>(frames), 1.0f) {}
    void add(const Pcm& sound, int64_t at, float gain, float reverb, float echo = 0.0f);
    void add_ducked(const Pcm& sound, int64_t at, float gain, float reverb, float echo = 0.0f);
    void duck(int64_t at, float depth);
    // Runs the echo and the reverb round the loop and returns the sum.
    Pcm finish(const ReverbSettings& reverb, double echo_seconds, double echo_feedback, double echo_level);
};

struct NoteEvent {
    double beat;     // from the start of the loop
    double length;   // beats
    int degree;      // scale degree
    float velocity;
};

// A melody over bars [first_bar, first_bar + bars): a two-bar motif stated, answered and varied
// over the chords, kept between low and high (degrees). density 0 slow (halves and quarters),
// 1 mixed, 2 busy (eighths).
std::vector<NoteEvent> make_melody(const TrackPlan& plan, int first_bar, int bars, int density,
                                   int low, int high, uint32_t seed);

// Bells and synth notes come out in proportion to their velocity, and a track strikes the
// same few notes again and again: each is rendered once at full velocity and scaled after.
class NoteCache {
public:
    Pcm bell(const BellVoice& v, double hz, double velocity);
    Pcm synth(const SynthVoice& v, double hz, double held, double velocity);
private:
    std::map<std::vector<double>, Pcm> notes_;
    Pcm scaled(std::vector<double> key, double velocity, Pcm (*render)(const std::vector<double>&));
};

// Levels a rendered loop to TRACK_LUFS and holds it below TRACK_CEILING.
void master_loop(Pcm& loop);

Pcm compose_ambient(const TrackPlan& plan, int bars);    // intro and ambient tracks
Pcm compose_rhythmic(const TrackPlan& plan, int bars);   // rhythmic tracks
