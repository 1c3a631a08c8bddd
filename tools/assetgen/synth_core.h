// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/synth_core.h: the small synthesis toolkit behind every track and sample:
// oscillators, envelopes, noise, filters, FM bells, drums, a looping reverb and echo, a limiter
// and the mixing helpers. Everything is deterministic: no clock, no global random source.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

constexpr int SYNTH_RATE = 44100;
constexpr double SYNTH_PI = 3.14159265358979323846;

using Pcm = std::vector<float>;   // mono, SYNTH_RATE, nominal range -1..1

double note_hz(double midi_note);                     // 69 = A 440 Hz
int64_t seconds_to_frames(double seconds);

// A sine from a table: phase in cycles (any real value).
float table_sin(double phase_cycles);

// Our own noise generator (xorshift), seeded per voice, so two runs give the same bytes.
struct NoiseSource {
    uint32_t state;
    explicit NoiseSource(uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) { if (state == 0) state = 1; }
    uint32_t next_bits();
    float next();                       // -1..1
    double uniform();                   // 0..1
    int below(int n);                   // 0..n-1
};

// Envelopes. Times in seconds; held = how long the note is held before its release starts.
float adsr_level(double t, double attack, double decay, double sustain, double release, double held);
inline float exp_decay(double t, double seconds_to_minus_60db) {
    return t < 0.0 ? 0.0f : static_cast<float>(std::exp(-6.907755 * t / seconds_to_minus_60db));
}

// Zero-delay-feedback state-variable filter (low, band and high outputs from one step).
struct SvfFilter {
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;
    void set(double cutoff_hz, double resonance_q);
    void step(float x);
};

struct OnePole {                         // gentle low-pass; high-pass = x - low
    float z = 0.0f, a = 0.0f;
    void set(double cutoff_hz);
    float low(float x) { z += a * (x - z); return z; }
    float high(float x) { return x - low(x); }
};

// Band-limited saw and square by polyBLEP; phase in cycles 0..1, dt = hz / rate.
float blep_saw(double phase, double dt);
float blep_square(double phase, double dt, double width);

// --- Instruments: each renders one note into a fresh buffer (tail included). ---
struct BellVoice {        // two-operator FM with a decaying index: glass, bells, mallets
    double ratio = 3.5;          // modulator / carrier frequency
    double index = 2.5;          // modulation depth at the strike
    double index_decay = 1.2;    // seconds for the index to fall by 60 dB
    double decay = 3.0;          // seconds to -60 dB
    double partial = 0.0;        // level of an extra sine an octave and a fifth up, ringing shorter
    double detune_cents = 0.0;   // a second carrier, slightly off, for beating
};
Pcm render_bell(const BellVoice& v, double hz, double velocity);

struct PadVoice {         // detuned saws (or soft sines) through a low-pass, slow swell
    int waveform = 0;            // 0 saws, 1 sines with odd harmonics (hollow), 2 FM soft glass
    double detune_cents = 9.0;
    double cutoff = 1400.0;      // Hz
    double attack = 1.2, release = 1.6;
    double vibrato = 0.0;        // cents
};
Pcm render_pad(const PadVoice& v, double hz, double held, double velocity, uint32_t seed);

struct SynthVoice {       // leads, bass lines and arpeggios: saw / square with a filter envelope
    int waveform = 0;            // 0 saw, 1 square, 2 sine+sub, 3 pulse 25 %
    double cutoff = 900.0, env_amount = 2200.0, env_decay = 0.18, resonance = 1.4;
    double attack = 0.004, decay = 0.25, sustain = 0.6, release = 0.08;
    double vibrato = 0.0;        // cents, fades in after 0.25 s
    double sub = 0.0;            // level of a sine an octave down
    double drive = 0.0;          // soft saturation amount
};
Pcm render_synth(const SynthVoice& v, double hz, double held, double velocity);

Pcm render_pluck(double hz, double decay, double brightness, double velocity, uint32_t seed);

// Drums.
Pcm render_kick(double pitch_hz, double decay, double click, double velocity);
Pcm render_snare(double tone_hz, double noise_decay, double snap, double velocity, uint32_t seed);
Pcm render_hat(double decay, double brightness, double velocity, uint32_t seed);
Pcm render_clap(double decay, double velocity, uint32_t seed);
Pcm render_tom(double pitch_hz, double decay, double velocity);
Pcm render_shaker(double length, double velocity, uint32_t seed);
// Noise through a band-pass that climbs from low_hz to high_hz while it swells: a build-up.
Pcm render_riser(double length, double low_hz, double high_hz, double velocity, uint32_t seed);

// --- Mixing into a loop: indices wrap, so a note that rings past the end continues at the start.
void mix_wrapped(Pcm& loop, const Pcm& sound, int64_t start, float gain);
// Plain mixing into a one-shot buffer that grows as needed.
void mix_at(Pcm& out, const Pcm& sound, int64_t start, float gain);

// Reverb (parallel combs into allpasses) over a loop: run twice round so the tail of the end
// lands on the start and the state at the seam is continuous. Adds the wet signal to out.
struct ReverbSettings {
    double room = 0.84;      // comb feedback, 0.7 .. 0.95
    double damping = 0.3;    // 0 bright .. 1 dark
    double wet = 0.3;
    double predelay = 0.02;  // seconds
    double low_cut = 180.0;  // Hz, keeps the bass out of the tail
};
void reverb_loop(const Pcm& send, Pcm& out, const ReverbSettings& settings);
// The same reverb on a one-shot sound (tail appended).
void reverb_once(Pcm& sound, const ReverbSettings& settings, double tail_seconds);

// Feedback echo over a loop (also wrapped); adds the echoes to out.
void echo_loop(const Pcm& send, Pcm& out, double delay_seconds, double feedback, double level,
               double damping_hz);

// Peak limiter over a loop (circular, so the gain at the seam is continuous): the result never
// exceeds ceiling. Returns the smallest gain applied.
float limit_loop(Pcm& loop, float ceiling);
// The same on a one-shot sound.
float limit_once(Pcm& sound, float ceiling);

float peak_of(const Pcm& pcm);
float rms_of(const Pcm& pcm);
void scale(Pcm& pcm, float gain);
// Short fades at both ends of a one-shot sound (milliseconds), so no sample starts or ends with a click.
void fade_ends(Pcm& sound, double fade_in_ms, double fade_out_ms);
