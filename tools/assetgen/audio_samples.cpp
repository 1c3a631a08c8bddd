// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/audio_samples.cpp: the sound effects: each set's sounds in the timbre and key
// of its track, the interface sounds and the fixed game sounds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assetgen/audio_assets.h"
#include "assetgen/loudness.h"
#include "assetgen/music_local.h"

const char* const VARIANT_FAMILY_STEMS[VARIANT_FAMILY_COUNT] = {"sfx", "line", "rot", "quadro"};

namespace {

// Variants per set: sfx, line, rot, quadro. Set 1 has none, set 11 all ten turns, set 20 all
// ten of every family; set 7 stops its turns at three (a set loaded after set 3 loses rot4).
const int VARIANT_PLAN[SAMPLE_SET_COUNT][VARIANT_FAMILY_COUNT] = {
    {1, 1, 1, 1}, {3, 2, 3, 1}, {4, 2, 6, 2}, {2, 3, 2, 1}, {5, 2, 4, 2},
    {3, 3, 3, 1}, {4, 2, 3, 2}, {2, 2, 2, 1}, {6, 3, 4, 2}, {3, 2, 5, 1},
    {4, 3, 10, 2}, {3, 2, 3, 1}, {5, 3, 4, 2}, {4, 2, 4, 1}, {3, 2, 3, 2},
    {5, 3, 5, 1}, {4, 2, 6, 2}, {6, 3, 4, 2}, {3, 2, 3, 1}, {10, 10, 10, 10},
};

const char* const SET_SINGLES[4] = {"gameover", "levelup", "blocked", "powerbar"};

// How a set sounds: the key of its track and one instrument.
struct SetTimbre {
    TrackPlan key;       // tonic, mode and seed of the track
    int kind;            // 0 bell, 1 saw, 2 square, 3 pluck, 4 soft sine
    BellVoice bell;
    uint32_t seed;
};

SetTimbre set_timbre(int set) {
    SetTimbre t{track_plan(set), 0, BellVoice{3.5, 2.0, 0.5, 1.2, 0.15, 2.0}, 5000u + static_cast<uint32_t>(set) * 131u};
    // each set plays the instrument that carries its track: bells, a soft sine, plucks, saws, squares
    static const int KIND[SAMPLE_SET_COUNT + 1] = {0, 0, 0, 4, 3, 0, 0, 0, 4, 3, 0,
                                                   1, 0, 1, 2, 3, 0, 2, 1, 2, 1};
    static const double RATIO[SAMPLE_SET_COUNT + 1] = {3.5, 3.5, 5.19, 2.0, 1.41, 1.0, 4.0, 2.76, 3.0, 6.0, 3.5,
                                                       3.0, 1.41, 2.0, 3.0, 1.0, 3.0, 2.0, 4.0, 1.0, 2.0};
    t.kind = KIND[std::clamp(set, 0, SAMPLE_SET_COUNT)];
    t.bell.ratio = RATIO[std::clamp(set, 0, SAMPLE_SET_COUNT)];
    return t;
}

// A note of the set's instrument; degree in the track's scale, octave above the track's tonic.
Pcm set_note(const SetTimbre& t, int degree, int octave, double held, double velocity, uint32_t salt) {
    double hz = note_hz(degree_to_midi(t.key, degree) + 12 * octave);
    switch (t.kind) {
        case 1:
        case 2: {
            SynthVoice v;
            v.waveform = t.kind == 1 ? 0 : 1;
            v.cutoff = 1400.0;
            v.env_amount = 4000.0;
            v.env_decay = 0.12;
            v.decay = 0.2;
            v.sustain = 0.5;
            v.release = 0.12;
            return render_synth(v, hz, held, velocity);
        }
        case 3:
            return render_pluck(hz, std::max(0.4, held * 3.0), 0.7, velocity, t.seed + salt);
        case 4: {
            SynthVoice v;
            v.waveform = 2;
            v.cutoff = 3000.0;
            v.env_amount = 0.0;
            v.attack = 0.01;
            v.decay = 0.3;
            v.sustain = 0.6;
            v.release = 0.25;
            return render_synth(v, hz, held, velocity);
        }
        default: {
            BellVoice b = t.bell;
            b.decay = std::max(0.3, held * 4.0);
            return render_bell(b, hz, velocity);
        }
    }
}

void normalise(Pcm& s, float peak) {
    float p = peak_of(s);
    if (p > 1e-9f) scale(s, peak / p);
}

// How loud each sound of a set is, by its loudest 50 ms (K-weighted). The event sounds share
// one level (the humming bar a little under it, as it goes on and on); the sounds a player
// hears every second (a lock, a turn, a refused turn) sit below a line clear, so that a turn
// against the wall never shouts over the clear it was meant for.
constexpr double EVENT_LEVEL = -12.5;
constexpr double POWERBAR_LEVEL = -14.5;
constexpr double SFX_LEVEL = -15.5;
constexpr double ROT_LEVEL = -14.5;
constexpr double BLOCKED_LEVEL = -14.5;

// Levels a sound to its loudness; a sound whose peak would pass the ceiling stays under it.
void level_to(Pcm& s, double level) {
    double now = loudest_window_db(s, 0.05);
    scale(s, static_cast<float>(db_to_gain(level - now)));
    float p = peak_of(s);
    if (p > 0.92f) scale(s, 0.92f / p);
}

// Variants k = 1..10 differ in pitch (a scale degree) and a little in colour.
const int VARIANT_DEGREE[MAX_SAMPLE_VARIANTS] = {0, 4, 2, 5, 1, 3, 6, 7, -1, 9};

Pcm make_sfx(const SetTimbre& t, int k) {
    Pcm out = render_kick(70.0 + 6.0 * k, 0.14, 0.8, 1.0);
    scale(out, 0.8f);
    Pcm knock = set_note(t, VARIANT_DEGREE[k - 1], 1, 0.05, 0.7, static_cast<uint32_t>(k));
    if (knock.size() > static_cast<size_t>(seconds_to_frames(0.35))) knock.resize(static_cast<size_t>(seconds_to_frames(0.35)));
    fade_ends(knock, 0.0, 80.0);
    mix_at(out, knock, 0, 0.6f);
    fade_ends(out, 0.0, 20.0);
    level_to(out, SFX_LEVEL);
    return out;
}

Pcm make_rot(const SetTimbre& t, int k) {
    Pcm out = set_note(t, VARIANT_DEGREE[k - 1] + 7, 1, 0.03, 1.0, 100u + static_cast<uint32_t>(k));
    if (out.size() > static_cast<size_t>(seconds_to_frames(0.16))) out.resize(static_cast<size_t>(seconds_to_frames(0.16)));
    // Struck, not held: the note dies away within the turn, light enough to hear many a second.
    for (size_t i = 0; i < out.size(); ++i) out[i] *= exp_decay(static_cast<double>(i) / SYNTH_RATE, 0.25);
    Pcm tick = render_hat(0.012, 0.8, 0.5, t.seed + static_cast<uint32_t>(k));
    mix_at(out, tick, 0, 0.35f);     // the click of the turn under the note, not over it
    fade_ends(out, 0.0, 50.0);
    level_to(out, ROT_LEVEL);
    return out;
}

Pcm make_line(const SetTimbre& t, int k) {
    static const int CHORD[MAX_SAMPLE_VARIANTS] = {0, 3, 4, 5, 0, 3, 1, 4, 5, 2};
    const int chord = CHORD[k - 1];
    Pcm out;
    const int tones[5] = {chord, chord + 2, chord + 4, chord + 7, chord + 9};
    const int count = k % 2 == 0 ? 4 : 5;
    for (int i = 0; i < count; ++i) {
        Pcm n = set_note(t, tones[i], 1, 0.12, 0.8 + 0.05 * i, 200u + static_cast<uint32_t>(k * 8 + i));
        mix_at(out, n, seconds_to_frames(0.045 * i), 0.5f);
    }
    if (out.size() > static_cast<size_t>(seconds_to_frames(0.8))) out.resize(static_cast<size_t>(seconds_to_frames(0.8)));
    fade_ends(out, 0.0, 200.0);
    ReverbSettings r;
    r.room = 0.82;
    r.wet = 0.3;
    reverb_once(out, r, 0.4);
    fade_ends(out, 0.0, 150.0);
    level_to(out, EVENT_LEVEL);
    return out;
}

Pcm make_quadro(const SetTimbre& t, int k) {
    static const int CHORD[MAX_SAMPLE_VARIANTS] = {0, 5, 3, 4, 0, 2, 5, 3, 4, 0};
    const int chord = CHORD[k - 1];
    Pcm out;
    for (int i = 0; i < 10; ++i) {
        int step = k % 2 == 1 ? i : 9 - i;            // odd variants climb, even ones tumble down
        int degree = chord + (step / 3) * 7 + (step % 3) * 2;
        Pcm n = set_note(t, degree, 1, 0.1, 0.7 + 0.03 * i, 300u + static_cast<uint32_t>(k * 16 + i));
        mix_at(out, n, seconds_to_frames(0.04 * i), 0.45f);
    }
    // a chord swelling under the run, and a breath of noise
    PadVoice pad{0, 12.0, 2500.0, 0.15, 0.6, 0.0};
    for (int i = 0; i < 3; ++i) {
        Pcm n = render_pad(pad, note_hz(degree_to_midi(t.key, chord + 2 * i) + 12), 0.6, 1.0, t.seed + static_cast<uint32_t>(i + k * 3));
        mix_at(out, n, 0, 0.22f);
    }
    Pcm whoosh = render_shaker(0.7, 0.6, t.seed + 77u + static_cast<uint32_t>(k));
    mix_at(out, whoosh, 0, 0.5f);
    if (out.size() > static_cast<size_t>(seconds_to_frames(1.4))) out.resize(static_cast<size_t>(seconds_to_frames(1.4)));
    fade_ends(out, 0.0, 300.0);
    ReverbSettings r;
    r.room = 0.86;
    r.wet = 0.35;
    reverb_once(out, r, 0.6);
    fade_ends(out, 0.0, 200.0);
    level_to(out, EVENT_LEVEL);
    return out;
}

Pcm make_gameover(const SetTimbre& t) {
    Pcm out;
    const int line[5] = {4, 3, 2, 1, 0};
    for (int i = 0; i < 5; ++i) {
        Pcm n = set_note(t, line[i], 1, 0.35, 0.8, 400u + static_cast<uint32_t>(i));
        mix_at(out, n, seconds_to_frames(0.32 * i), 0.5f);
    }
    PadVoice pad{1, 8.0, 1500.0, 0.3, 1.0, 4.0};
    for (int i = 0; i < 3; ++i) {
        Pcm n = render_pad(pad, note_hz(degree_to_midi(t.key, 2 * i) ), 1.6, 1.0, t.seed + 50u + static_cast<uint32_t>(i));
        mix_at(out, n, seconds_to_frames(1.3), 0.25f);
    }
    if (out.size() > static_cast<size_t>(seconds_to_frames(2.9))) out.resize(static_cast<size_t>(seconds_to_frames(2.9)));
    fade_ends(out, 0.0, 400.0);
    ReverbSettings r;
    r.room = 0.88;
    r.wet = 0.4;
    reverb_once(out, r, 0.8);
    fade_ends(out, 0.0, 300.0);
    level_to(out, EVENT_LEVEL);
    return out;
}

Pcm make_levelup(const SetTimbre& t) {
    Pcm out;
    const int line[6] = {0, 2, 4, 7, 9, 11};
    for (int i = 0; i < 6; ++i) {
        Pcm n = set_note(t, line[i], 1, i == 5 ? 0.5 : 0.1, 0.75 + 0.05 * i, 500u + static_cast<uint32_t>(i));
        mix_at(out, n, seconds_to_frames(0.08 * i), 0.45f);
    }
    for (int i = 0; i < 3; ++i) {   // the closing chord rings under the top note
        Pcm n = set_note(t, 7 + 2 * i, 1, 0.5, 0.5, 520u + static_cast<uint32_t>(i));
        mix_at(out, n, seconds_to_frames(0.4), 0.3f);
    }
    if (out.size() > static_cast<size_t>(seconds_to_frames(1.6))) out.resize(static_cast<size_t>(seconds_to_frames(1.6)));
    fade_ends(out, 0.0, 300.0);
    ReverbSettings r;
    r.room = 0.84;
    r.wet = 0.3;
    reverb_once(out, r, 0.5);
    fade_ends(out, 0.0, 200.0);
    level_to(out, EVENT_LEVEL);
    return out;
}

Pcm make_blocked(const SetTimbre& t) {
    // A short refusal: two low buzzing notes a semitone apart, falling.
    // A darker saw than a square: the refusal is felt more than heard.
    SynthVoice v;
    v.waveform = 0;
    v.cutoff = 500.0;
    v.env_amount = 700.0;
    v.env_decay = 0.05;
    v.decay = 0.05;
    v.sustain = 0.8;
    v.release = 0.02;
    v.drive = 0.2;
    double base = degree_to_midi(t.key, 0);
    while (base > 50.0) base -= 12.0;
    while (base < 38.0) base += 12.0;
    Pcm out = render_synth(v, note_hz(base + 1.0), 0.07, 1.0);
    Pcm second = render_synth(v, note_hz(base), 0.09, 1.0);
    mix_at(out, second, seconds_to_frames(0.095), 1.0f);
    fade_ends(out, 2.0, 20.0);
    level_to(out, BLOCKED_LEVEL);
    return out;
}

Pcm make_powerbar(const SetTimbre& t) {
    // Played forwards and backwards while the bar is full: a steady shimmering chord whose every
    // partial completes whole cycles in the one second it lasts, so both ends sit at zero and
    // either direction continues without a step; the level is the same throughout.
    const int64_t frames = SYNTH_RATE + 1;   // one second, both ends included
    Pcm out(static_cast<size_t>(frames));
    double root = note_hz(degree_to_midi(t.key, 0));
    while (root < 220.0) root *= 2.0;
    while (root >= 440.0) root /= 2.0;
    const bool minor = t.key.mode == MODE_MINOR || t.key.mode == MODE_DORIAN;
    const double ratios[4] = {1.0, minor ? 1.2 : 1.25, 1.5, 2.0};   // the tonic chord of the set's key
    double hz[4];
    for (int i = 0; i < 4; ++i) hz[i] = std::round(root * ratios[i]);
    const double tremolo = 8.0;
    for (int64_t i = 0; i < frames; ++i) {
        double s = static_cast<double>(i) / SYNTH_RATE;
        float x = 0.0f;
        for (int k = 0; k < 4; ++k) {
            x += table_sin(hz[k] * s) * (k == 3 ? 0.5f : 1.0f);
            x += 0.3f * table_sin(2.0 * hz[k] * s) * (t.kind == 1 || t.kind == 2 ? 1.0f : 0.4f);
            x += 0.25f * table_sin((hz[k] + 4.0) * s);   // a slow beat against each tone
        }
        float wobble = 0.8f + 0.2f * table_sin(tremolo * s - 0.25);   // starts and ends at its lowest
        out[static_cast<size_t>(i)] = x * wobble;
    }
    level_to(out, POWERBAR_LEVEL);
    return out;
}

// --- the interface sounds (set 0): small glassy blips with a touch of sample-rate crunch ---
void crunch(Pcm& s, int hold) {
    for (size_t i = 0; i < s.size(); ++i)
        if (i % static_cast<size_t>(hold) != 0) s[i] = s[i - i % static_cast<size_t>(hold)];
    OnePole smooth;
    smooth.set(9000.0);
    for (auto& x : s) x = smooth.low(x);
}

Pcm blip(double midi, double length, double ratio) {
    BellVoice b{ratio, 1.4, 0.05, length, 0.2, 0.0};
    return render_bell(b, note_hz(midi), 1.0);
}

Pcm make_glitch(int i) {
    Pcm out;
    switch (i) {
        case 1:   // confirm: two rising notes
            out = blip(84, 0.18, 2.0);
            mix_at(out, blip(91, 0.25, 2.0), seconds_to_frames(0.06), 1.0f);
            crunch(out, 3);
            normalise(out, 0.7f);
            break;
        case 2:   // back: two falling notes
            out = blip(88, 0.18, 3.0);
            mix_at(out, blip(81, 0.22, 3.0), seconds_to_frames(0.06), 1.0f);
            crunch(out, 3);
            normalise(out, 0.65f);
            break;
        case 3:   // menu tick
            out = blip(96, 0.05, 1.0);
            crunch(out, 4);
            normalise(out, 0.4f);
            break;
        case 4:   // move
            out = blip(86, 0.09, 1.5);
            crunch(out, 2);
            normalise(out, 0.5f);
            break;
        default:  // value change
            out = blip(93, 0.06, 4.0);
            crunch(out, 5);
            normalise(out, 0.45f);
            break;
    }
    fade_ends(out, 0.5, 10.0);
    return out;
}

Pcm make_fixed(const std::string& stem) {
    const SetTimbre t = set_timbre(0);
    Pcm out;
    if (stem == "se28") {          // special event: a sparkling run up two octaves
        BellVoice b{3.5, 1.8, 0.3, 0.8, 0.3, 3.0};
        TrackPlan key = track_plan(0);
        key.mode = MODE_LYDIAN;
        for (int i = 0; i < 12; ++i) {
            Pcm n = render_bell(b, note_hz(degree_to_midi(key, 14 + i)), 0.7);
            mix_at(out, n, seconds_to_frames(0.05 * i), 0.4f);
        }
        mix_at(out, render_shaker(0.6, 0.5, 901u), 0, 0.4f);
        ReverbSettings r;
        r.wet = 0.35;
        reverb_once(out, r, 0.4);
        fade_ends(out, 0.0, 200.0);
        normalise(out, SAMPLE_CEILING);
    } else if (stem == "se29") {   // end of the special: the run falls back, softer
        BellVoice b{3.5, 1.4, 0.3, 0.7, 0.2, 3.0};
        for (int i = 0; i < 8; ++i) {
            Pcm n = render_bell(b, note_hz(degree_to_midi(t.key, 21 - 2 * i)), 0.7);
            mix_at(out, n, seconds_to_frames(0.06 * i), 0.45f);
        }
        ReverbSettings r;
        r.wet = 0.3;
        reverb_once(out, r, 0.4);
        fade_ends(out, 0.0, 200.0);
        normalise(out, 0.75f);
    } else if (stem == "se40") {   // the ball's bounce: a clean ping (the game retunes it)
        BellVoice b{1.0, 0.8, 0.02, 0.25, 0.1, 0.0};
        out = render_bell(b, 880.0, 1.0);
        mix_at(out, render_hat(0.006, 0.5, 0.4, 902u), 0, 1.0f);
        normalise(out, 0.7f);
    } else if (stem == "seV8") {   // the driller jumps: a springy upward sweep
        const int64_t frames = seconds_to_frames(0.28);
        out.assign(static_cast<size_t>(frames), 0.0f);
        double phase = 0.0;
        SvfFilter f;
        f.set(2500.0, 1.5);
        for (int64_t i = 0; i < frames; ++i) {
            double s = static_cast<double>(i) / SYNTH_RATE;
            double hz = 180.0 * std::pow(5.0, s / 0.28);
            phase += hz / SYNTH_RATE;
            phase -= std::floor(phase);
            f.step(blep_square(phase, hz / SYNTH_RATE, 0.5));
            out[static_cast<size_t>(i)] = f.low * exp_decay(s, 0.5);
        }
        fade_ends(out, 2.0, 40.0);
        normalise(out, 0.6f);
    } else if (stem == "se30") {   // a driller's step: a short soft thud
        out = render_kick(110.0, 0.05, 0.3, 1.0);
        mix_at(out, render_hat(0.01, 0.2, 0.3, 903u), 0, 1.0f);
        fade_ends(out, 0.0, 10.0);
        normalise(out, 0.55f);
    } else if (stem == "seV19") {  // the drill: a gritty, pulsing buzz
        const int64_t frames = seconds_to_frames(0.5);
        out.assign(static_cast<size_t>(frames), 0.0f);
        NoiseSource noise(904u);
        SvfFilter f;
        f.set(1800.0, 2.0);
        double phase = 0.0;
        for (int64_t i = 0; i < frames; ++i) {
            double s = static_cast<double>(i) / SYNTH_RATE;
            double hz = 72.0 + 8.0 * table_sin(s * 6.0);
            phase += hz / SYNTH_RATE;
            phase -= std::floor(phase);
            float x = blep_saw(phase, hz / SYNTH_RATE) + 0.5f * noise.next();
            float pulse = 0.6f + 0.4f * table_sin(s * 28.0);
            f.step(x * pulse);
            float y = f.low * 2.5f;
            out[static_cast<size_t>(i)] = y / (1.0f + std::fabs(y));
        }
        fade_ends(out, 3.0, 60.0);
        normalise(out, 0.7f);
    }
    return out;
}

}  // namespace

int planned_variants(int set, int family) {
    if (set < 1 || set > SAMPLE_SET_COUNT || family < 0 || family >= VARIANT_FAMILY_COUNT) return 0;
    return VARIANT_PLAN[set - 1][family];
}

std::vector<std::string> sample_file_names(int set) {
    std::vector<std::string> names;
    if (set == 0) {
        for (const char* s : {"se28", "se29", "se40", "seV8", "se30", "seV19"}) names.push_back(std::string(s) + ".mp3");
        for (int i = 1; i <= 5; ++i) names.push_back("0/gltch0" + std::to_string(i) + ".mp3");
        return names;
    }
    const std::string dir = std::to_string(set) + "/";
    for (int f = 0; f < VARIANT_FAMILY_COUNT; ++f) {
        names.push_back(dir + VARIANT_FAMILY_STEMS[f] + ".mp3");
        for (int k = 2; k <= planned_variants(set, f); ++k)
            names.push_back(dir + VARIANT_FAMILY_STEMS[f] + std::to_string(k) + ".mp3");
    }
    for (const char* s : SET_SINGLES) names.push_back(dir + s + ".mp3");
    return names;
}

Pcm render_sample(int set, const std::string& stem) {
    if (set == 0) {
        if (stem.size() == 7 && stem.compare(0, 6, "gltch0") == 0 && stem[6] >= '1' && stem[6] <= '5')
            return make_glitch(stem[6] - '0');
        return make_fixed(stem);
    }
    if (set < 1 || set > SAMPLE_SET_COUNT) return {};
    const SetTimbre t = set_timbre(set);
    for (int f = 0; f < VARIANT_FAMILY_COUNT; ++f) {
        const size_t n = std::strlen(VARIANT_FAMILY_STEMS[f]);
        if (stem.compare(0, n, VARIANT_FAMILY_STEMS[f]) != 0) continue;
        std::string rest = stem.substr(n);
        if (!rest.empty() && !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        int k = rest.empty() ? 1 : std::atoi(rest.c_str());
        if (k < 1 || k > MAX_SAMPLE_VARIANTS || (!rest.empty() && k == 1)) return {};
        switch (f) {
            case VARIANT_SFX: return make_sfx(t, k);
            case VARIANT_LINE: return make_line(t, k);
            case VARIANT_ROT: return make_rot(t, k);
            default: return make_quadro(t, k);
        }
    }
    if (stem == "gameover") return make_gameover(t);
    if (stem == "levelup") return make_levelup(t);
    if (stem == "blocked") return make_blocked(t);
    if (stem == "powerbar") return make_powerbar(t);
    return {};
}
