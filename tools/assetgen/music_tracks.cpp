// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/music_tracks.cpp: the track table, the shared harmony and melody helpers, the
// loop mixer and the mastering.
#include <algorithm>
#include <cmath>

#include "assetgen/loudness.h"
#include "assetgen/music_local.h"

namespace {

// Texts use only characters of the game's block font: letters, digits, space and ! " # ( ) * + , - . / \ ~ :
const TrackPlan TRACKS[TRACK_COUNT] = {
    {"00-humming_lattice", "Humming Lattice", "Kolvane Sound Works",
     "Welcome to the lattice - the blocks hum, the bells answer. Press a key when you are ready.",
     false, TrackKind::INTRO, 50, MODE_MAJOR, 88.0, 4, {0, 2, 5, 3}, {5, 3, 1, 4}, 4, 2, 0, 1001},
    {"01-glass_orchard", "Glass Orchard", "Ilse Marrow",
     "Glass fruit ripening on silver branches, ringing in a slow wind.",
     false, TrackKind::AMBIENT, 52, MODE_MAJOR, 72.0, 4, {0, 3, 5, 4}, {5, 2, 3, 4}, 4, 2, 1, 1101},
    {"02-frost_chimes", "Frost Chimes", "Halden Reyes",
     "Chimes on a frozen porch, counted in threes: one for each falling flake.",
     false, TrackKind::AMBIENT, 45, MODE_MINOR, 66.0, 3, {0, 5, 2, 6}, {3, 5, 0, 4}, 4, 2, 2, 1201},
    {"03-slow_tide", "Slow Tide", "Mira Okonde",
     "The sea comes in a line at a time. Breathe out with it.",
     true, TrackKind::AMBIENT, 53, MODE_LYDIAN, 68.0, 4, {0, 1, 0, 4}, {5, 2, 1, 4}, 4, 2, 3, 1301},
    {"04-quiet_prism", "Quiet Prism", "Velvet Relay",
     "Light split into seven soft colours, one chord for each.",
     false, TrackKind::AMBIENT, 49, MODE_DORIAN, 76.0, 4, {0, 3, 0, 6, 0, 3, 4, 3}, {2, 3, 6, 0, 2, 3, 4, 4}, 8, 1, 4, 1401},
    {"05-lantern_drift", "Lantern Drift", "Oskar Lind",
     "Paper lanterns over a black river, drifting past the stack.",
     false, TrackKind::AMBIENT, 43, MODE_MAJOR, 70.0, 4, {0, 4, 5, 2, 3, 0, 3, 4}, {5, 3, 0, 4, 5, 1, 3, 4}, 8, 1, 5, 1501},
    {"06-vellum_sky", "Vellum Sky", "Ilse Marrow",
     "A waltz written on thin paper sky. Hold it up to the light.",
     false, TrackKind::AMBIENT, 46, MODE_MAJOR, 63.0, 3, {0, 3, 5, 4}, {3, 0, 1, 4}, 4, 2, 6, 1601},
    {"07-crystal_hours", "Crystal Hours", "Sable Orchestra",
     "The clock is made of quartz and it is in no hurry at all.",
     false, TrackKind::AMBIENT, 42, MODE_MINOR, 74.0, 4, {0, 5, 3, 4}, {2, 6, 5, 4}, 4, 2, 7, 1701},
    {"08-still_water", "Still Water", "Mira Okonde",
     "Nothing moves on the pond but the reflection of falling pieces.",
     true, TrackKind::AMBIENT, 51, MODE_MAJOR, 60.0, 3, {0, 3, 0, 4}, {5, 1, 3, 4}, 4, 2, 8, 1801},
    {"09-mica_dreams", "Mica Dreams", "Halden Reyes",
     "Thin layers of shining stone, peeled one by one while you sleep.",
     false, TrackKind::AMBIENT, 47, MODE_MINOR, 80.0, 4, {0, 2, 6, 3}, {5, 3, 2, 4}, 4, 2, 9, 1901},
    {"10-evening_glass", "Evening Glass", "Sable Orchestra",
     "Last light through a window of coloured glass. The game is not over yet.",
     false, TrackKind::AMBIENT, 50, MODE_DORIAN, 65.0, 4, {0, 4, 3, 0}, {2, 6, 3, 4}, 4, 2, 10, 2001},
    {"11-circuit_run", "Circuit Run", "Ardent Circuit",
     "Current runs through every line you clear. Keep it flowing.",
     false, TrackKind::RHYTHMIC, 46, MODE_MINOR, 124.0, 4, {0, 5, 2, 6}, {5, 3, 0, 4}, 4, 2, 0, 3101},
    {"12-copper_pulse", "Copper Pulse", "Juno Harrow",
     "A warm copper heartbeat under the board: two chords and a lot of patience.",
     false, TrackKind::RHYTHMIC, 40, MODE_DORIAN, 118.0, 4, {0, 3}, {2, 6}, 2, 4, 1, 3201},
    {"13-neon_stairs", "Neon Stairs", "Velvet Relay",
     "Climb the stairs of light, one step per level, no railing.",
     false, TrackKind::RHYTHMIC, 48, MODE_MINOR, 128.0, 4, {0, 5, 3, 4}, {3, 6, 2, 5}, 4, 2, 2, 3301},
    {"14-signal_drive", "Signal Drive", "Ardent Circuit",
     "Full signal, full speed: the night road is made of blocks.",
     true, TrackKind::RHYTHMIC, 49, MODE_MINOR, 132.0, 4, {0, 6, 5, 6}, {5, 3, 0, 4}, 4, 2, 3, 3401},
    {"15-gravel_beat", "Gravel Beat", "Juno Harrow",
     "Boots on gravel, a lazy swing and a bass that knows the way home.",
     false, TrackKind::RHYTHMIC, 43, MODE_MIXOLYDIAN, 100.0, 4, {0, 6, 3, 0}, {3, 5, 4, 6}, 4, 2, 4, 3501},
    {"16-voltage_garden", "Voltage Garden", "Oskar Lind",
     "Flowers that bloom at a hundred and twenty two volts.",
     false, TrackKind::RHYTHMIC, 50, MODE_LYDIAN, 122.0, 4, {0, 1, 5, 4}, {5, 2, 1, 4}, 4, 2, 5, 3601},
    {"17-lattice_engine", "Lattice Engine", "Kolvane Sound Works",
     "The machine that stacks the blocks has a rhythm of its own. Listen to its gears.",
     false, TrackKind::RHYTHMIC, 41, MODE_MINOR, 136.0, 4, {0, 5, 6, 4}, {3, 0, 5, 4}, 4, 2, 6, 3701},
    {"18-iron_sparks", "Iron Sparks", "Sable Orchestra",
     "Hammer on the anvil, sparks in the dark: strike while the stack is hot.",
     false, TrackKind::RHYTHMIC, 38, MODE_MINOR, 140.0, 4, {0, 6, 5, 4}, {3, 6, 2, 4}, 4, 2, 7, 3801},
    {"19-night_shift", "Night Shift", "Mira Okonde",
     "Three in the morning, one more game. The city hums along.",
     true, TrackKind::RHYTHMIC, 43, MODE_DORIAN, 110.0, 4, {0, 3, 5, 4}, {2, 6, 3, 4}, 4, 2, 8, 3901},
    {"20-final_stack", "Final Stack", "Kolvane Sound Works",
     "The last track of the lattice. Everything you have, all at once!",
     false, TrackKind::RHYTHMIC, 44, MODE_MINOR, 144.0, 4, {5, 6, 0, 4}, {3, 6, 2, 4}, 4, 2, 9, 4001},
};

// Rows follow the order of the Mode enum, because degree_to_midi indexes them directly with
// plan.mode. Each row climbs from 0 and stays below 12, so pitch rises strictly with degree even
// across octaves; the search in degree_at_or_above depends on that.
const int SCALE_STEPS[MODE_COUNT][7] = {
    {0, 2, 4, 5, 7, 9, 11},    // major
    {0, 2, 3, 5, 7, 8, 10},    // natural minor
    {0, 2, 3, 5, 7, 9, 10},    // dorian
    {0, 2, 4, 6, 7, 9, 11},    // lydian
    {0, 2, 4, 5, 7, 9, 10},    // mixolydian
};

// Rounds toward minus infinity for a positive b, where plain C++ division rounds toward zero. With
// b = 7, -1 gives -1 and -8 gives -2. Degrees below the tonic need this: truncation would put -1
// in octave 0 and leave a negative index into the scale row.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// An index outside the table is clamped to the first or last track. The reference points into a
// constant table, so it stays valid for the whole run.
const TrackPlan& track_plan(int index) { return TRACKS[std::clamp(index, 0, TRACK_COUNT - 1)]; }

TrackTags track_tags(const TrackPlan& plan) {
    TrackTags tags;
    tags.title = plan.title;
    tags.artist = plan.artist;
    tags.comment = plan.comment;
    tags.utf16 = plan.utf16;
    return tags;
}

// Splits the degree into whole octaves and a step from 0 to 6, so negative degrees work too. In a
// major key with tonic 50, degree 9 is octave 1, step 2, giving 50 + 12 + 4 = 66, and degree -1 is
// octave -1, step 6, giving 50 - 12 + 11 = 49.
int degree_to_midi(const TrackPlan& plan, int degree) {
    int octave = floor_div(degree, 7);
    int step = degree - octave * 7;
    return plan.tonic + 12 * octave + SCALE_STEPS[plan.mode][step];
}

bool is_chord_tone(int degree, int chord_degree, bool with_seventh) {
    // The second modulo brings a negative remainder into 0..6. Degree 0 against the chord on 5
    // gives -5, then 2, so it counts as the third of that chord. Octaves drop out, and the answer
    // holds in any register.
    int d = ((degree - chord_degree) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4 || (with_seventh && d == 6);
}

int degree_at_or_above(const TrackPlan& plan, int midi) {
    // The search starts five octaves below the tonic. With the highest tonic in the table, 53,
    // that is MIDI -7, so it begins under every valid MIDI note. A pitch below the starting point
    // would simply return -35.
    int d = -35;
    while (degree_to_midi(plan, d) < midi) ++d;
    return d;
}

// Shifts by whole octaves until the degree lies in low..low + 6. The scale step is unchanged, so a
// chord tone remains one.
int place_in_octave(int degree, int low) {
    while (degree < low) degree += 7;
    while (degree >= low + 7) degree -= 7;
    return degree;
}

// Looks outward from near, one degree at a time, and tests the lower side first, so a tie resolves
// downward: degree 1 over the chord on 0 becomes 0, not 2. Seven neighbouring degrees always
// include the chord's root, so the search finds a tone before it runs out.
int snap_to_chord(int near, int chord_degree, bool with_seventh) {
    for (int distance = 0; distance < 7; ++distance) {
        if (is_chord_tone(near - distance, chord_degree, with_seventh)) return near - distance;
        if (is_chord_tone(near + distance, chord_degree, with_seventh)) return near + distance;
    }
    return near;
}

// Converts a beat counted from the loop's start, rounding once to the nearest frame. Adding up
// rounded beat lengths instead would let the error grow along the track.
int64_t LoopClock::at(double beat) const { return static_cast<int64_t>(std::llround(beat * beat_frames)); }

LoopClock make_clock(const TrackPlan& plan, int bars) {
    LoopClock c;
    c.beat_frames = 60.0 / plan.bpm * SYNTH_RATE;
    c.beats_per_bar = plan.beats_per_bar;
    c.bars = bars;
    // The length goes through the same rounding as the notes, so the loop ends exactly on the
    // frame where the beat after the last bar would fall.
    c.frames = c.at(static_cast<double>(bars) * plan.beats_per_bar);
    return c;
}

// For every track in the table both branches come to 8 bars, and chords * bars_per_chord is 8 as
// well. chord_at_bar counts chords from bar 0 and needs this match for each section to begin on
// the first chord of its progression.
int section_bars(const TrackPlan& plan) {
    return plan.kind == TrackKind::RHYTHMIC ? 8 : plan.chords * plan.bars_per_chord;
}

std::vector<FormSection> track_form(const TrackPlan& plan) {
    const double section_seconds = section_bars(plan) * plan.beats_per_bar * 60.0 / plan.bpm;
    const double target = plan.kind == TrackKind::INTRO ? 150.0 : 210.0;
    // The floor of seven matches the fixed sections that both branches below add around the
    // middle. At 124 bpm in 4/4 a section lasts about 15.5 s, and 210 / 15.5 rounds to 14
    // sections, seven of them in the middle. The intro track at 88 bpm comes to 7 and has no
    // middle.
    const int count = std::max(7, static_cast<int>(std::lround(target / section_seconds)));
    using S = Section;
    std::vector<Section> roles;
    if (plan.kind == TrackKind::RHYTHMIC) {
        // Two statements of the theme, then a middle that leaves for the bridge chords, strips
        // down and develops new lines, and a breakdown that brings the theme back before the
        // groove thins out into its own beginning.
        static const Section middle[] = {S::BREAKDOWN, S::DEVELOP, S::DEVELOP, S::DROP, S::DEVELOP,
                                         S::BUILD, S::DEVELOP, S::DROP, S::DEVELOP, S::DEVELOP};
        roles = {S::INTRO, S::BUILD, S::THEME, S::VARIATION};
        // The pattern is cut wherever the count runs out: at 144 bpm the form has 16 sections, so
        // the first nine entries are used. The modulo repeats the pattern if a form grows beyond
        // ten middle sections.
        for (int i = 0; i < count - 7; ++i) roles.push_back(middle[i % 10]);
        roles.insert(roles.end(), {S::BREAKDOWN, S::RETURN, S::OUTRO});
    } else {
        roles = {S::INTRO, S::THEME, S::VARIATION};
        for (int i = 0; i < count - 7; ++i) roles.push_back(S::DEVELOP);
        roles.insert(roles.end(), {S::BREAKDOWN, S::BUILD, S::RETURN, S::OUTRO});
    }
    std::vector<FormSection> form;
    // One counter for each Section value, indexed by the enum; a new role needs a larger array
    // here.
    int seen[9] = {};
    for (Section r : roles) {
        int occurrence = seen[static_cast<int>(r)]++;
        bool bridge = false;
        // In a groove the bridge harmony goes to the first breakdown, the first, third and later
        // odd developments, and every build except the opening one. A later breakdown therefore
        // returns to the main chords. The other tracks use the bridge in every breakdown and
        // build, and in every second development.
        if (plan.kind == TrackKind::RHYTHMIC)
            bridge = (r == S::BREAKDOWN && occurrence == 0) || (r == S::DEVELOP && occurrence % 2 == 0) ||
                     (r == S::BUILD && occurrence > 0);
        else
            bridge = r == S::BREAKDOWN || r == S::BUILD || (r == S::DEVELOP && occurrence % 2 == 1);
        form.push_back({r, bridge, occurrence});
    }
    return form;
}

// At 124 bpm, 14 sections of 8 bars make 112 bars, which form_seconds turns into about 217 s. The
// form holds whole sections only, so the target length is approximated.
int form_bars(const TrackPlan& plan) { return static_cast<int>(track_form(plan).size()) * section_bars(plan); }

double form_seconds(const TrackPlan& plan) { return form_bars(plan) * plan.beats_per_bar * 60.0 / plan.bpm; }

// Expects a bar of 0 or more; bars beyond the form wrap to its beginning, as the loop does. With
// two bars per chord, bar 5 falls on index 2. The form is worked out again on each call, so the
// result depends only on the plan and the bar.
int chord_at_bar(const TrackPlan& plan, int bar) {
    const std::vector<FormSection> form = track_form(plan);
    const int per_section = section_bars(plan);
    const int section = (bar / per_section) % static_cast<int>(form.size());
    const int index = (bar / plan.bars_per_chord) % plan.chords;
    return form[static_cast<size_t>(section)].bridge ? plan.bridge[index] : plan.progression[index];
}

void LoopMix::add(const Pcm& sound, int64_t at, float gain, float reverb, float echo) {
    mix_wrapped(dry, sound, at, gain);
    // The sends are scaled by gain as well, so the balance between a sound and its reverb or echo
    // stays the same when its level changes.
    if (reverb > 0.0f) mix_wrapped(reverb_send, sound, at, gain * reverb);
    if (echo > 0.0f) mix_wrapped(echo_send, sound, at, gain * echo);
}

// Only the direct sound goes to the bus that finish multiplies by duck_gain. The reverb and echo
// sends stay at full level, so the tails carry on through a dip.
void LoopMix::add_ducked(const Pcm& sound, int64_t at, float gain, float reverb, float echo) {
    mix_wrapped(ducked, sound, at, gain);
    if (reverb > 0.0f) mix_wrapped(reverb_send, sound, at, gain * reverb);
    if (echo > 0.0f) mix_wrapped(echo_send, sound, at, gain * echo);
}

void LoopMix::duck(int64_t at, float depth) {
    const int64_t n = static_cast<int64_t>(duck_gain.size());
    if (n == 0) return;
    const int64_t attack = 200;                              // about 5 ms down
    const int64_t length = seconds_to_frames(0.35);          // and back up over a third of a second
    const double release = 0.08 * SYNTH_RATE;
    for (int64_t k = 0; k < length; ++k) {
        // The shape rises linearly to 1 over the attack, then decays with a time constant of 0.08
        // s. At a depth of 0.5 the gain reaches 0.5 at the end of the attack and is back to about
        // 0.82 one time constant later.
        double shape = k < attack ? static_cast<double>(k) / attack : std::exp(-static_cast<double>(k - attack) / release);
        float g = 1.0f - depth * static_cast<float>(shape);
        // Wraps in both directions, so a dip near the end carries on at the start and a negative
        // position is valid too.
        size_t i = static_cast<size_t>((((at + k) % n) + n) % n);
        // Overlapping dips keep the deeper gain instead of multiplying, so hits close together do
        // not push the level lower than the deepest one asks for.
        duck_gain[i] = std::min(duck_gain[i], g);
    }
}

// Sums the buses in a fixed order: direct sound, ducked sound, echo, then reverb. The echo must
// come before the reverb because half of it is fed into reverb_send. That changes the send in
// place, so finish is meant to run once per mix, after the last add and duck. The buffers indexed
// here must be as long as dry.
Pcm LoopMix::finish(const ReverbSettings& reverb, double echo_seconds, double echo_feedback, double echo_level) {
    Pcm out(dry);
    for (size_t i = 0; i < out.size(); ++i) out[i] += ducked[i] * duck_gain[i];
    if (echo_level > 0.0) {
        Pcm echoes(out.size(), 0.0f);
        echo_loop(echo_send, echoes, echo_seconds, echo_feedback, echo_level, 3500.0);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += echoes[i];
            reverb_send[i] += 0.5f * echoes[i];
        }
    }
    reverb_loop(reverb_send, out, reverb);
    return out;
}

// Draws one two-bar rhythm and contour from the seed, then repeats them phrase by phrase, bending
// the pitches to the chord of each bar. Event times are beats from bar 0 of the track, not from
// first_bar. All the random choices share one sequence, so an added or removed draw changes every
// choice after it.
std::vector<NoteEvent> make_melody(const TrackPlan& plan, int first_bar, int bars, int density,
                                   int low, int high, uint32_t seed) {
    NoiseSource rng(seed);
    const int bpb = plan.beats_per_bar;
    // Rhythm of a two-bar motif: onsets and lengths in beats.
    struct Hit { double beat, length; };
    std::vector<Hit> motif;
    double beat = 0.0;
    const double span = 2.0 * bpb;
    while (beat < span - 0.01) {
        double len;
        int r = rng.below(10);
        // Density 0 picks notes of one to three beats, 1 picks half a beat to two beats, and any
        // other value picks a quarter to one beat. All are multiples of a quarter beat, which
        // floating point holds exactly, so the beat comparisons further down can use ==.
        if (density == 0) len = r < 4 ? 2.0 : (r < 8 ? 1.0 : 3.0);
        else if (density == 1) len = r < 3 ? 0.5 : (r < 7 ? 1.0 : (r < 9 ? 1.5 : 2.0));
        else len = r < 6 ? 0.5 : (r < 8 ? 1.0 : (r < 9 ? 0.25 : 0.75));
        // Clips the last note so the motif fills exactly two bars: in 4/4, three beats drawn at
        // beat 7 become one.
        if (beat + len > span) len = span - beat;
        // The first slot is never a rest, so the motif has at least one note and every phrase
        // starts on its downbeat.
        bool rest = beat > 0.0 && rng.below(8) == 0;
        if (!rest) motif.push_back({beat, len});
        beat += len;
    }
    // Contour: steps in scale degrees between the motif's notes.
    std::vector<int> steps;
    for (size_t i = 0; i < motif.size(); ++i) {
        int r = rng.below(12);
        steps.push_back(r < 4 ? 1 : (r < 8 ? -1 : (r < 10 ? 2 : (r < 11 ? -2 : 0))));
    }
    std::vector<NoteEvent> notes;
    int current = snap_to_chord((low + high) / 2, chord_at_bar(plan, first_bar), false);
    for (int phrase = 0; phrase * 2 < bars; ++phrase) {
        const int bar0 = first_bar + phrase * 2;
        const bool answer = (phrase % 2) == 1;           // the answer turns the contour over
        const bool varied = (phrase % 4) == 3;           // every fourth phrase changes notes
        for (size_t i = 0; i < motif.size(); ++i) {
            double b = motif[i].beat;
            int bar = bar0 + static_cast<int>(b / bpb);
            // With an odd number of bars the last phrase has room for only the first half of the
            // motif.
            if (bar >= first_bar + bars) break;
            double in_bar = b - (bar - bar0) * bpb;
            int chord = chord_at_bar(plan, bar);
            int step = answer && i > 0 ? -steps[i] : steps[i];
            // The extra draws happen only in varied phrases. About one note in three there has its
            // step shifted by two degrees, and since later notes build on current, the rest of the
            // phrase moves with it.
            if (varied && rng.below(3) == 0) step += rng.below(2) ? 2 : -2;
            int next = i == 0 ? current : current + step;
            if (next > high || next < low) next = current - step;     // turn back at the range's edge
            // Notes that stand out are pulled onto the chord: the phrase's first note, downbeats,
            // the third beat in 4/4 and anything of two beats or more. The others keep their
            // stepwise pitch and may pass between chord tones.
            if (i == 0 || in_bar == 0.0 || (bpb == 4 && in_bar == 2.0) || motif[i].length >= 2.0)
                next = snap_to_chord(next, chord, false);
            // Octave moves keep a chord tone a chord tone; the range is wider than an octave.
            while (next > high) next -= 7;
            while (next < low) next += 7;
            current = next;
            float velocity = 0.75f + 0.25f * static_cast<float>(rng.uniform());
            if (in_bar == 0.0) velocity = std::min(1.0f, velocity + 0.15f);
            double length = motif[i].length;
            // The motif's final note in the last phrase is held for at least 1.5 beats, even where
            // that carries it past the last bar.
            if (phrase * 2 + 2 >= bars && i + 1 == motif.size()) length = std::max(length, 1.5);
            notes.push_back({bar0 * static_cast<double>(bpb) + b, length, current, velocity});
        }
        // A phrase ends on a chord tone, ready for the next.
        if (!notes.empty()) {
            NoteEvent& last = notes.back();
            // Uses the chord of the phrase's second bar, where the ending sounds. The adjusted
            // degree is copied to current so that the next phrase starts from the note actually
            // heard.
            last.degree = snap_to_chord(last.degree, chord_at_bar(plan, bar0 + 1), false);
            current = last.degree;
        }
    }
    return notes;
}

// Renders each distinct key once at full velocity and returns a scaled copy, so the stored note
// stays untouched. Velocity is left out of the key because it acts as plain gain. The render
// function sees nothing but the key, so everything that shapes the sound has to be in it.
Pcm NoteCache::scaled(std::vector<double> key, double velocity, Pcm (*render)(const std::vector<double>&)) {
    auto found = notes_.find(key);
    if (found == notes_.end()) found = notes_.emplace(key, render(key)).first;
    Pcm out(found->second);
    scale(out, static_cast<float>(velocity));
    return out;
}

Pcm NoteCache::bell(const BellVoice& v, double hz, double velocity) {
    // The leading 0.0 marks a bell and 1.0 a synth note, which keeps the two kinds apart in the
    // shared map. The order of the values must match the k[] indices in the lambda.
    return scaled({0.0, v.ratio, v.index, v.index_decay, v.decay, v.partial, v.detune_cents, hz}, velocity,
                  [](const std::vector<double>& k) { return render_bell(BellVoice{k[1], k[2], k[3], k[4], k[5], k[6]}, k[7], 1.0); });
}

Pcm NoteCache::synth(const SynthVoice& v, double hz, double held, double velocity) {
    return scaled({1.0, double(v.waveform), v.cutoff, v.env_amount, v.env_decay, v.resonance, v.attack, v.decay, v.sustain,
                   v.release, v.vibrato, v.sub, v.drive, hz, held},
                  velocity, [](const std::vector<double>& k) {
                      // Rebuilds the voice from the key in the order it was packed. A new
                      // SynthVoice field that affects the sound must be added in both places;
                      // otherwise notes differing only in that field would share one rendering.
                      SynthVoice s;
                      s.waveform = static_cast<int>(k[1]);
                      s.cutoff = k[2]; s.env_amount = k[3]; s.env_decay = k[4]; s.resonance = k[5];
                      s.attack = k[6]; s.decay = k[7]; s.sustain = k[8]; s.release = k[9];
                      s.vibrato = k[10]; s.sub = k[11]; s.drive = k[12];
                      return render_synth(s, k[13], k[14], 1.0);
                  });
}

void master_loop(Pcm& loop) {
    if (loop.empty()) return;
    // Short notes leave a little offset behind; a high-pass far below the bass takes it out
    // (twice round the loop, keeping the second, so the filter's state at the seam is settled).
    OnePole dc;
    dc.set(12.0);
    for (int round = 0; round < 2; ++round)
        for (float& x : loop) {
            float y = dc.high(x);
            if (round == 1) x = y;
        }
    // Level by the integrated loudness, then hold the peaks under the ceiling; the limiter takes
    // a little off the loudest tracks, so level and limit again until the reading settles.
    for (int pass = 0; pass < 3; ++pass) {
        double lufs = integrated_loudness(loop, true);
        // A practically silent loop is left at its level: raising -69 to the target would take 51
        // dB of gain, a factor of about 355.
        if (lufs <= -69.0) return;
        // The first pass never stops here, so even a loop already at the target goes through the
        // limiter once. A reading of -21 gets 3 dB, about 1.41 times the amplitude.
        if (pass > 0 && std::fabs(lufs - TRACK_LUFS) < 0.05) break;
        scale(loop, static_cast<float>(db_to_gain(TRACK_LUFS - lufs)));
        limit_loop(loop, TRACK_CEILING);
    }
}

Pcm render_track(int index, int max_bars) {
    const TrackPlan& plan = track_plan(index);
    int bars = form_bars(plan);
    // Zero or a negative max_bars renders the whole form. A cut keeps the opening bars, and
    // chord_at_bar still follows the full form, so their harmony is unchanged. Mastering runs on
    // the shortened loop, so its level is measured from those bars alone.
    if (max_bars > 0) bars = std::min(bars, max_bars);
    Pcm loop = plan.kind == TrackKind::RHYTHMIC ? compose_rhythmic(plan, bars) : compose_ambient(plan, bars);
    master_loop(loop);
    return loop;
}
