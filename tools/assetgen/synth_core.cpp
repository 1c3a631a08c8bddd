// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/synth_core.cpp: oscillators, envelopes, filters, instruments, drums, the looping
// reverb, echo and limiter of the asset generator.
#include "assetgen/synth_core.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Turns note and drum parameters into mono sample buffers and then mixes, colours and levels them.
// Periodic waves come from phases counted in cycles, read through interpolated tables or corrected
// for sharp edges. A renderer sizes its buffer from its decay or hold time, runs its oscillators
// and filters frame by frame, and returns the buffer by value. The mixing functions add such
// buffers into a track or send bus; the loop effects read that bus and add their result to a
// separate output. Random draws come from a generator local to the call, so equal arguments and
// seeds repeat the same sound on one build.
constexpr int SINE_TABLE_SIZE = 4096;

// Holds one more entry than the cycle has steps, so a reader at the last step, 4095, can still
// interpolate towards entry 4096, which closes the cycle. Built once, on first use.
const std::array<float, SINE_TABLE_SIZE + 1>& sine_table() {
    static const std::array<float, SINE_TABLE_SIZE + 1> table = [] {
        std::array<float, SINE_TABLE_SIZE + 1> t{};
        for (int i = 0; i <= SINE_TABLE_SIZE; ++i)
            t[i] = static_cast<float>(std::sin(2.0 * SYNTH_PI * i / SINE_TABLE_SIZE));
        return t;
    }();
    return table;
}

// floor rather than a cast keeps negative phases right: -0.25 becomes 0.75. A tiny negative phase
// can round up to exactly 1.0, which is why the table readers clamp their index.
inline double wrap01(double phase) { return phase - std::floor(phase); }

inline float soft_clip(float x) {     // tanh-like, cheap, monotonic, |result| < 1
    // At x = 3 the quotient below gives 3 * 36 / 108 = 1, so the flat parts join the curve without
    // a step.
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Correction for a jump of height 2 at the phase wrap, spread over one frame on either side. It
// climbs from 0 to +1 just before the wrap, then goes from -1 back to 0 just after, and is 0
// elsewhere. t must already lie in 0..1, and dt is the phase step per frame.
inline float poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// The attack ramp every instrument starts with, so no note begins with a step.
inline float attack_ramp(int64_t i, int64_t frames) {
    return i >= frames ? 1.0f : static_cast<float>(i) / static_cast<float>(frames);
}

// A sine with its third and fifth harmonics (a hollow, clarinet-like tone), from a table.
float hollow_wave(double phase_cycles) {
    static const std::array<float, SINE_TABLE_SIZE + 1> table = [] {
        std::array<float, SINE_TABLE_SIZE + 1> t{};
        for (int i = 0; i <= SINE_TABLE_SIZE; ++i) {
            double p = 2.0 * SYNTH_PI * i / SINE_TABLE_SIZE;
            t[i] = static_cast<float>(std::sin(p) + 0.3 * std::sin(3.0 * p) + 0.12 * std::sin(5.0 * p));
        }
        return t;
    }();
    // Scales the wrapped phase to table steps: phase 1.25 wraps to 0.25 and lands on entry 1024.
    double p = wrap01(phase_cycles) * SINE_TABLE_SIZE;
    int i = static_cast<int>(p);
    if (i >= SINE_TABLE_SIZE) i = SINE_TABLE_SIZE - 1;
    float f = static_cast<float>(p - i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace

// Twelve semitones double the frequency, so note 81 gives 880 Hz. Fractional notes work too.
double note_hz(double midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69.0) / 12.0); }

// Rounds to the nearest frame instead of cutting off: 0.02 s is 882 frames.
int64_t seconds_to_frames(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * SYNTH_RATE));
}

float table_sin(double phase_cycles) {
    const auto& t = sine_table();
    double p = wrap01(phase_cycles) * SINE_TABLE_SIZE;
    int i = static_cast<int>(p);
    // Guards the case where wrap01 rounds up to 1.0; without it i + 1 would read past the table.
    if (i >= SINE_TABLE_SIZE) i = SINE_TABLE_SIZE - 1;
    float f = static_cast<float>(p - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

// Xorshift step. Zero would map to itself for ever, but a non-zero state never reaches zero, and
// the constructor replaces a zero seed state by 1.
uint32_t NoiseSource::next_bits() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
// Drops the low 8 bits because a float holds 24 bits exactly. The result runs from -1 up to just
// below 1.
float NoiseSource::next() { return static_cast<float>(next_bits() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
double NoiseSource::uniform() { return static_cast<double>(next_bits() >> 8) / 16777216.0; }
// For n of 1 or less it returns 0 without drawing, so the random sequence does not advance in that
// case.
int NoiseSource::below(int n) { return n <= 1 ? 0 : static_cast<int>((next_bits() >> 8) % static_cast<uint32_t>(n)); }

// Works out the level from the time alone and keeps no state. The release starts from whatever
// level the note had reached: with attack 0.1 and held 0.05 that is 0.5, and halfway through the
// release it is 0.5 * 0.25 = 0.125.
float adsr_level(double t, double attack, double decay, double sustain, double release, double held) {
    auto before_release = [&](double u) -> double {
        if (u < 0.0) return 0.0;
        // The strict comparisons let an attack or decay of zero skip its stage without a division
        // by zero.
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < held) return static_cast<float>(before_release(t));
    double level = before_release(held);
    double r = t - held;
    // Also catches a release of zero before the division below.
    if (r >= release) return 0.0f;
    return static_cast<float>(level * (1.0 - r / release) * (1.0 - r / release));
}

// Recomputes the coefficients but leaves the integrator states alone, so the cutoff can move in
// the middle of a note. It must run before the first step, since the default coefficients are
// zero.
void SvfFilter::set(double cutoff_hz, double resonance_q) {
    // Stays below half the sample rate, where tan would grow without bound.
    cutoff_hz = std::clamp(cutoff_hz, 20.0, 0.45 * SYNTH_RATE);
    double g = std::tan(SYNTH_PI * cutoff_hz / SYNTH_RATE);
    // k is the damping, the inverse of the resonance, at most 2. It has to be set before a1, which
    // uses it.
    k = static_cast<float>(1.0 / std::max(0.5, resonance_q));
    a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    a2 = static_cast<float>(g) * a1;
    a3 = static_cast<float>(g) * a2;
}

// Solves both integrators for the current frame in closed form, so the feedback has no extra frame
// of delay. ic1 and ic2 carry over to the next call; low, band and high are valid until then.
void SvfFilter::step(float x) {
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
}

// Coefficient of an exponential approach: the state covers the share a of the remaining distance
// in one frame. At 25 Hz a is about 0.0036.
void OnePole::set(double cutoff_hz) {
    a = static_cast<float>(1.0 - std::exp(-2.0 * SYNTH_PI * std::min(cutoff_hz, 0.45 * SYNTH_RATE) / SYNTH_RATE));
}

// The plain ramp would jump from +1 to -1 at the wrap. With the correction subtracted, both sides
// of the jump meet at 0.
float blep_saw(double phase, double dt) {
    return static_cast<float>(2.0 * phase - 1.0) - poly_blep(phase, dt);
}

// Corrects two edges: the rise at phase 0 and the fall at width. The shifted phase in the second
// call is 0 exactly where phase equals width.
float blep_square(double phase, double dt, double width) {
    float v = phase < width ? 1.0f : -1.0f;
    v += poly_blep(phase, dt);
    v -= poly_blep(wrap01(phase + 1.0 - width), dt);
    return v;
}

// A modulator sine shifts the phase of one or two carriers. Levels fall by a constant factor per
// frame, which costs one multiplication instead of an exp call.
Pcm render_bell(const BellVoice& v, double hz, double velocity) {
    const int64_t frames = seconds_to_frames(v.decay + 0.05);
    Pcm out(static_cast<size_t>(frames));
    const double dt = hz / SYNTH_RATE;
    const double detuned = dt * std::pow(2.0, v.detune_cents / 1200.0);
    const double mod_dt = dt * v.ratio;
    // exp(-6.907755) is 1/1000, so multiplying by this factor for v.decay seconds brings the level
    // down by 60 dB.
    const double amp_k = std::exp(-6.907755 / (v.decay * SYNTH_RATE));
    const double idx_k = std::exp(-6.907755 / (v.index_decay * SYNTH_RATE));
    const double part_k = std::exp(-6.907755 / (v.decay * 0.3 * SYNTH_RATE));
    // Keep the sidebands below the Nyquist limit: high notes get a gentler strike.
    const double index0 = v.index * std::min(1.0, 3000.0 / std::max(1.0, hz * (v.ratio + 1.0)));
    // table_sin counts in cycles, so the modulation index in radians is divided by 2 pi.
    double amp = velocity, idx = index0 / (2.0 * SYNTH_PI), part = velocity * v.partial;
    double pc = 0.0, pd = 0.25, pm = 0.0, pp = 0.0;
    const bool with_detune = v.detune_cents != 0.0;
    const double pp_dt = dt * 3.0;
    // Drops the third harmonic once it would pass 19845 Hz, that is for notes from 6615 Hz up.
    const bool with_partial = v.partial > 0.0 && hz * 3.0 < 0.45 * SYNTH_RATE;
    // About 2 ms.
    const int64_t ramp = 88;
    for (int64_t i = 0; i < frames; ++i) {
        double m = idx * table_sin(pm);
        float s = table_sin(pc + m);
        if (with_detune) s = 0.5f * (s + table_sin(pd + m));
        float x = static_cast<float>(amp) * s;
        if (with_partial) x += static_cast<float>(part) * table_sin(pp);
        out[static_cast<size_t>(i)] = x * attack_ramp(i, ramp);
        pc += dt; pd += detuned; pm += mod_dt; pp += pp_dt;
        // The phases grow freely and are brought back together now and then, before large values
        // cost them fractional precision. Removing whole cycles does not change the sound.
        if (pc > 1e6) { pc = wrap01(pc); pd = wrap01(pd); pm = wrap01(pm); pp = wrap01(pp); }
        amp *= amp_k; idx *= idx_k; part *= part_k;
    }
    // No fade-in is asked for, as the ramp already starts at zero. The 40 ms fade-out fits in the
    // 50 ms added after the decay.
    fade_ends(out, 0.0, 40.0);
    return out;
}

// Three voices, one flat, one in tune and one sharp, share a slow cutoff sweep and an optional
// vibrato. The order of the noise draws is part of the result: moving or adding one changes the
// sound of a given seed.
Pcm render_pad(const PadVoice& v, double hz, double held, double velocity, uint32_t seed) {
    const double length = held + v.release;
    const int64_t frames = seconds_to_frames(length);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    const int voices = 3;
    double phase[voices], step[voices];
    const double spread[voices] = {-1.0, 0.0, 1.0};
    for (int k = 0; k < voices; ++k) {
        phase[k] = noise.uniform();
        step[k] = hz * std::pow(2.0, spread[k] * v.detune_cents / 1200.0) / SYNTH_RATE;
    }
    double lfo = noise.uniform();
    const double lfo_dt = (0.13 + 0.1 * noise.uniform()) / SYNTH_RATE;
    double vib = noise.uniform();
    const double vib_dt = 4.8 / SYNTH_RATE;
    SvfFilter filter;
    double mod_phase = noise.uniform();
    double bend = 1.0;
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Filter updates need a tan, so they run once in 32 frames, about 0.7 ms. Frame 0 is
        // included, which sets the filter before its first step. The sweep moves a cutoff of 1400
        // Hz between 1050 and 1750.
        if ((i & 31) == 0) {
            double sweep = 1.0 + 0.25 * table_sin(lfo);
            filter.set(v.cutoff * sweep, 0.8);
        }
        if ((i & 31) == 0 && v.vibrato != 0.0) bend = std::exp2(v.vibrato / 1200.0 * table_sin(vib));
        float x = 0.0f;
        for (int k = 0; k < voices; ++k) {
            double dt = step[k] * bend;
            if (v.waveform == 0) {
                x += blep_saw(phase[k], dt);
            } else if (v.waveform == 1) {
                x += hollow_wave(phase[k]);
            } else {
                float m = 0.11f * (1.0f + 0.5f * table_sin(lfo * 1.7)) * table_sin(2.0 * phase[k] + mod_phase);
                x += table_sin(phase[k] + m);
            }
            phase[k] += dt;
            // One subtraction is enough while dt stays below 1, and it keeps the phase in the
            // range blep_saw needs.
            if (phase[k] >= 1.0) phase[k] -= 1.0;
        }
        x *= 1.0f / voices;
        filter.step(x);
        // Saws are taken fully filtered; the softer waves keep half of their unfiltered signal.
        float y = v.waveform == 0 ? filter.low : 0.5f * (filter.low + x);
        // With a sustain of 1.0 the decay stage is flat, so the pad swells, holds at full level
        // and then fades to zero at the end of the buffer.
        float env = adsr_level(t, v.attack, 0.1, 1.0, v.release, held);
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * env * y;
        lfo += lfo_dt; vib += vib_dt;
    }
    return out;
}

// One oscillator, with an optional sine an octave below, runs through a low-pass whose cutoff
// falls from the strike. Saturation comes after the filter and before the envelope, so its amount
// does not change as the note fades.
Pcm render_synth(const SynthVoice& v, double hz, double held, double velocity) {
    const int64_t frames = seconds_to_frames(held + v.release + 0.01);
    Pcm out(static_cast<size_t>(frames));
    SvfFilter filter;
    // Saws start at their zero crossing, so a note begins without a step.
    double phase = v.waveform == 0 ? 0.5 : 0.0, sub_phase = 0.0, vib = 0.0;
    const double drive = 1.0 + v.drive * 4.0;
    // Undoes the gain of the clipper at full scale: an input of 1 comes out as 1 for any
    // non-negative drive amount.
    const float drive_norm = 1.0f / soft_clip(static_cast<float>(drive));
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Updated every 16 frames, starting with frame 0. With the default values the cutoff
        // starts at 3100 Hz and is near 1709 Hz after 0.18 s.
        if ((i & 15) == 0) filter.set(v.cutoff + v.env_amount * std::exp(-t / v.env_decay), v.resonance);
        double bend = 1.0;
        if (v.vibrato != 0.0) {
            // Zero until 0.25 s, then full depth a third of a second later.
            double depth = std::min(1.0, std::max(0.0, (t - 0.25) * 3.0));
            bend = std::exp2(depth * v.vibrato / 1200.0 * table_sin(vib));
        }
        double dt = hz * bend / SYNTH_RATE;
        float x;
        switch (v.waveform) {
            case 1: x = blep_square(phase, dt, 0.5); break;
            case 2: x = table_sin(phase) + 0.25f * table_sin(2.0 * phase); break;
            case 3: x = blep_square(phase, dt, 0.25); break;
            default: x = blep_saw(phase, dt); break;
        }
        if (v.sub > 0.0) x += static_cast<float>(v.sub) * table_sin(sub_phase);
        filter.step(x);
        float y = filter.low;
        if (v.drive > 0.0) y = soft_clip(y * static_cast<float>(drive)) * drive_norm;
        float env = adsr_level(t, v.attack, v.decay, v.sustain, v.release, held);
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * env * y;
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        // Takes half of the bent step, so the sub stays an exact octave below during vibrato.
        sub_phase += dt * 0.5;
        if (sub_phase >= 1.0) sub_phase -= 1.0;
        vib += 5.5 / SYNTH_RATE;
    }
    return out;
}

// Plucked string: a noise burst one period long circulates in a delay loop whose averaging dulls
// it on each pass. The output buffer is also the delay line, so a frame is built from frames
// already written.
Pcm render_pluck(double hz, double decay, double brightness, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(decay + 0.05);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    const double period = static_cast<double>(SYNTH_RATE) / hz;
    // At 441 Hz the period is 100 frames and the delay 99.5. Averaging the reads 99.5 and 100.5
    // frames back gives 100 on average, so the note is in tune.
    const double delay = period - 0.5;          // the two-tap average adds half a sample
    const int64_t burst = static_cast<int64_t>(period);
    // Gain for one trip round the loop. After decay * hz trips the product is 1/1000, which is -60
    // dB.
    const double g = std::pow(10.0, -3.0 / (decay * hz));
    OnePole tone;
    tone.set(600.0 + brightness * 9000.0);
    // Linear interpolation between two frames, since the delay is rarely whole.
    auto read = [&](double pos) -> float {
        if (pos < 0.0) return 0.0f;
        int64_t a = static_cast<int64_t>(pos);
        float f = static_cast<float>(pos - static_cast<double>(a));
        float x0 = out[static_cast<size_t>(a)];
        float x1 = a + 1 < frames ? out[static_cast<size_t>(a + 1)] : 0.0f;
        return x0 + (x1 - x0) * f;
    };
    for (int64_t i = 0; i < frames; ++i) {
        float excite = i < burst ? tone.low(noise.next()) : 0.0f;
        double pos = static_cast<double>(i) - delay;
        float fb = 0.0f;
        // Waits until the earlier of the two reads is also inside the buffer.
        if (pos >= 1.0) fb = static_cast<float>(g) * 0.5f * (read(pos) + read(pos - 1.0));
        out[static_cast<size_t>(i)] = excite + fb;
    }
    // remove the DC the burst may leave, then scale
    OnePole dc;
    dc.set(25.0);
    // Has to follow the whole loop: scaling or filtering earlier would feed back into the string.
    for (auto& x : out) x = static_cast<float>(velocity) * 1.6f * dc.high(x);
    fade_ends(out, 1.0, 30.0);
    return out;
}

// A sine that drops quickly in pitch, plus a short 2600 Hz tick, both pushed through the clipper.
Pcm render_kick(double pitch_hz, double decay, double click, double velocity) {
    const int64_t frames = seconds_to_frames(decay * 1.2 + 0.02);
    Pcm out(static_cast<size_t>(frames));
    double phase = 0.0, click_phase = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // The pitch starts at 4.2 times its final value: 50 Hz begins at 210 and is near 109 after
        // 28 ms. Adding up the phase keeps the wave continuous while the frequency moves.
        double f = pitch_hz * (1.0 + 3.2 * std::exp(-t / 0.028));
        phase += f / SYNTH_RATE;
        float body = table_sin(phase) * exp_decay(t, decay);
        float tick = static_cast<float>(click) * table_sin(click_phase) * exp_decay(t, 0.012);
        click_phase += 2600.0 / SYNTH_RATE;
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * soft_clip(1.3f * (body + tick)) * attack_ramp(i, 20);
    }
    fade_ends(out, 0.0, 10.0);
    return out;
}

// Two sines make the drum body, which dies away in 90 ms whatever noise_decay is. High-passed and
// band-passed versions of one noise stream make the rattle.
Pcm render_snare(double tone_hz, double noise_decay, double snap, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(noise_decay * 1.2 + 0.02);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    SvfFilter hp;
    hp.set(1800.0, 0.7);
    SvfFilter bp;
    bp.set(5200.0, 1.2);
    double p1 = 0.0, p2 = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        float body = (table_sin(p1) + 0.6f * table_sin(p2)) * exp_decay(t, 0.09) * 0.5f;
        // Starts 40 % sharp and settles within a few tens of milliseconds; the second partial
        // keeps a fixed pitch.
        p1 += tone_hz * (1.0 + 0.4 * std::exp(-t / 0.01)) / SYNTH_RATE;
        p2 += tone_hz * 1.62 / SYNTH_RATE;
        float n = noise.next();
        hp.step(n);
        bp.step(n);
        float hiss = (hp.high * 0.7f + bp.band * static_cast<float>(snap)) * exp_decay(t, noise_decay);
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * (body + 0.8f * hiss) * attack_ramp(i, 12);
    }
    fade_ends(out, 0.0, 8.0);
    return out;
}

Pcm render_hat(double decay, double brightness, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(decay * 1.3 + 0.01);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    SvfFilter hp;
    hp.set(5500.0 + 4000.0 * brightness, 0.9);
    // a few square partials give the noise a metallic ring
    const double metal[4] = {317.0, 476.0, 611.0, 843.0};
    double ph[4] = {0.0, 0.3, 0.6, 0.1};
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        float m = 0.0f;
        for (int k = 0; k < 4; ++k) {
            // The four partials add up to at most 1 in size, so the noise and the metal share
            // below stay in proportion.
            m += ph[k] < 0.5 ? 0.25f : -0.25f;
            ph[k] += metal[k] * 7.3 / SYNTH_RATE;
            if (ph[k] >= 1.0) ph[k] -= 1.0;
        }
        hp.step(0.7f * noise.next() + 0.3f * m);
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * hp.high * exp_decay(t, decay) * attack_ramp(i, 8);
    }
    fade_ends(out, 0.0, 5.0);
    return out;
}

// Three quick noise bursts, 9 ms apart, run into a longer tail, all through one band-pass.
Pcm render_clap(double decay, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(decay * 1.2 + 0.04);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    SvfFilter bp;
    bp.set(1300.0, 1.6);
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        double env = 0.0;
        for (int k = 0; k < 3; ++k) {
            double u = t - 0.009 * k;
            // Takes the maximum, not the sum, so overlapping bursts still peak at 1.
            if (u >= 0.0) env = std::max(env, std::exp(-u / 0.006));
        }
        // Begins with the last burst, at 18 ms. Scaled by 0.8 it stays under that burst at first
        // and takes over as the burst dies.
        double tail = t > 0.018 ? std::exp(-(t - 0.018) / (decay / 6.9)) : 0.0;
        bp.step(noise.next());
        out[static_cast<size_t>(i)] = static_cast<float>(velocity * 2.2 * std::max(env, tail * 0.8)) * bp.band * attack_ramp(i, 8);
    }
    fade_ends(out, 0.0, 6.0);
    return out;
}

Pcm render_tom(double pitch_hz, double decay, double velocity) {
    const int64_t frames = seconds_to_frames(decay * 1.2 + 0.02);
    Pcm out(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Falls from 1.6 times the pitch: 100 Hz starts at 160 and is near 122 after 50 ms.
        phase += pitch_hz * (1.0 + 0.6 * std::exp(-t / 0.05)) / SYNTH_RATE;
        out[static_cast<size_t>(i)] = static_cast<float>(velocity) * table_sin(phase) * exp_decay(t, decay) * attack_ramp(i, 30);
    }
    fade_ends(out, 0.0, 8.0);
    return out;
}

Pcm render_shaker(double length, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(length);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    SvfFilter hp;
    hp.set(7000.0, 0.8);
    for (int64_t i = 0; i < frames; ++i) {
        // t is the share of the length here, not seconds, so the stroke keeps its shape at any
        // length.
        double t = static_cast<double>(i) / length / SYNTH_RATE;
        // Rises over the first 30 %, then falls as a square towards zero. As it starts at 0 and
        // ends close to it, no separate fade is applied.
        double env = t < 0.3 ? t / 0.3 : std::pow(1.0 - (t - 0.3) / 0.7, 2.0);
        hp.step(noise.next());
        out[static_cast<size_t>(i)] = static_cast<float>(velocity * env) * hp.high;
    }
    return out;
}

Pcm render_riser(double length, double low_hz, double high_hz, double velocity, uint32_t seed) {
    const int64_t frames = seconds_to_frames(length);
    Pcm out(static_cast<size_t>(frames));
    NoiseSource noise(seed);
    SvfFilter bp;
    for (int64_t i = 0; i < frames; ++i) {
        double u = static_cast<double>(i) / static_cast<double>(frames);
        // Climbs by equal ratios in equal times: from 200 to 3200 Hz the middle lies at 800. Both
        // frequencies must be positive.
        if ((i & 31) == 0) bp.set(low_hz * std::pow(high_hz / low_hz, u), 2.5);
        bp.step(noise.next());
        // 0.8464 is 0.92 squared, so the two parts meet without a step.
        double env = u < 0.92 ? u * u : 0.8464 * (1.0 - u) / 0.08;   // swells, then clears the downbeat
        out[static_cast<size_t>(i)] = static_cast<float>(velocity * env) * bp.band;
    }
    return out;
}

void mix_wrapped(Pcm& loop, const Pcm& sound, int64_t start, float gain) {
    const int64_t n = static_cast<int64_t>(loop.size());
    if (n == 0) return;
    // In C++ the remainder of a negative number is negative, so n is added once more: start -3 in
    // a loop of 10 gives 7.
    int64_t pos = ((start % n) + n) % n;
    // A sound longer than the loop goes round more than once and adds onto itself; the loop length
    // never changes.
    for (float s : sound) {
        loop[static_cast<size_t>(pos)] += gain * s;
        if (++pos == n) pos = 0;
    }
}

void mix_at(Pcm& out, const Pcm& sound, int64_t start, float gain) {
    // A negative start moves the whole sound to 0 instead of cutting off its beginning.
    if (start < 0) start = 0;
    size_t need = static_cast<size_t>(start) + sound.size();
    if (out.size() < need) out.resize(need, 0.0f);
    for (size_t i = 0; i < sound.size(); ++i) out[static_cast<size_t>(start) + i] += gain * sound[i];
}

namespace {

// Parallel feedback combs with damping into series allpasses; lengths at 44.1 kHz.
struct Reverb {
    static constexpr int COMBS = 8;
    static constexpr int ALLPASSES = 4;
    std::vector<float> comb[COMBS];
    float comb_store[COMBS] = {};
    size_t comb_pos[COMBS] = {};
    std::vector<float> allpass[ALLPASSES];
    size_t allpass_pos[ALLPASSES] = {};
    float feedback, damp, norm;
    OnePole low_cut;

    explicit Reverb(const ReverbSettings& s) {
        static const int comb_len[COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int allpass_len[ALLPASSES] = {556, 441, 341, 225};
        // Gives 0.7 at room 0.7, 1.036 at 0.84 and 1.3 at 0.95. The result must stay positive, as
        // it sets the buffer sizes; the allpass lengths do not scale.
        double size = 0.7 + 0.6 * (s.room - 0.7) / 0.25;   // larger rooms also get longer combs
        for (int k = 0; k < COMBS; ++k) comb[k].assign(static_cast<size_t>(comb_len[k] * size), 0.0f);
        for (int k = 0; k < ALLPASSES; ++k) allpass[k].assign(static_cast<size_t>(allpass_len[k]), 0.0f);
        feedback = static_cast<float>(s.room);
        damp = static_cast<float>(s.damping);
        // More feedback means a louder build-up, so the level drops as room grows: about 0.31 at
        // room 0.84. Room must not exceed 1, or the square root has no real value.
        norm = static_cast<float>(std::sqrt(1.0 - s.room * s.room) / std::sqrt(static_cast<double>(COMBS)) * 1.6);
        low_cut.set(s.low_cut);
    }

    // Advances all delay lines by one frame. The state carries over between calls, so frames must
    // arrive in order.
    float step(float x) {
        x = low_cut.high(x);
        float sum = 0.0f;
        for (int k = 0; k < COMBS; ++k) {
            // Reads the oldest sample before overwriting it, which makes the delay equal to the
            // buffer length.
            float y = comb[k][comb_pos[k]];
            // Low-pass inside the feedback path, so highs fade faster than lows with every pass.
            // With damp at 0 the sample passes unchanged.
            comb_store[k] = y * (1.0f - damp) + comb_store[k] * damp;
            comb[k][comb_pos[k]] = x + comb_store[k] * feedback;
            if (++comb_pos[k] == comb[k].size()) comb_pos[k] = 0;
            sum += y;
        }
        float y = sum * norm;
        for (int k = 0; k < ALLPASSES; ++k) {
            float b = allpass[k][allpass_pos[k]];
            float o = b - y;
            allpass[k][allpass_pos[k]] = y + b * 0.5f;
            if (++allpass_pos[k] == allpass[k].size()) allpass_pos[k] = 0;
            // The output of one stage is the input of the next.
            y = o;
        }
        return y;
    }
};

}  // namespace

void reverb_loop(const Pcm& send, Pcm& out, const ReverbSettings& settings) {
    const int64_t n = static_cast<int64_t>(send.size());
    // Buffers of different lengths leave out untouched.
    if (n == 0 || out.size() != send.size()) return;
    Reverb reverb(settings);
    const int64_t pre = seconds_to_frames(settings.predelay);
    const float wet = static_cast<float>(settings.wet);
    // in:  the send bus of one period of the loop
    // out: the reverb's steady response to that period repeated forever (the first rounds only
    //      fill the combs with the end of the loop, until what is older has died away; the last
    //      round is kept)
    const double longest_comb = 1617.0 * (0.7 + 0.6 * (settings.room - 0.7) / 0.25) / SYNTH_RATE;
    // Time for the slowest comb to fall to 1e-5. At room 0.84 that takes about 66 passes of 38 ms,
    // or 2.5 s, so a loop of one second runs 4 rounds. The floor of 0.05 avoids the logarithm of
    // zero.
    const double tail = longest_comb * std::log(1e-5) / std::log(std::max(0.05, settings.room));
    const int rounds = 1 + static_cast<int>(std::ceil(tail * SYNTH_RATE / static_cast<double>(n)));
    for (int round = 0; round < rounds; ++round) {
        for (int64_t i = 0; i < n; ++i) {
            // The predelay wraps too, so the first frames hear the end of the loop.
            int64_t j = (((i - pre) % n) + n) % n;
            float y = reverb.step(send[static_cast<size_t>(j)]);
            if (round == rounds - 1) out[static_cast<size_t>(i)] += wet * y;
        }
    }
}

void reverb_once(Pcm& sound, const ReverbSettings& settings, double tail_seconds) {
    Reverb reverb(settings);
    const size_t dry_len = sound.size();
    const size_t pre = static_cast<size_t>(seconds_to_frames(settings.predelay));
    sound.resize(dry_len + static_cast<size_t>(seconds_to_frames(tail_seconds)), 0.0f);
    // Copied after the resize: the added zeros drive the reverb through its tail, and the delayed
    // input stays dry while sound is overwritten.
    Pcm dry(sound);
    const float wet = static_cast<float>(settings.wet);
    for (size_t i = 0; i < sound.size(); ++i) {
        float x = i >= pre ? dry[i - pre] : 0.0f;
        sound[i] += wet * reverb.step(x);
    }
}

void echo_loop(const Pcm& send, Pcm& out, double delay_seconds, double feedback, double level,
               double damping_hz) {
    const size_t n = send.size();
    if (n == 0 || out.size() != n) return;
    // At least one frame, as an empty delay line could not be read.
    const size_t d = static_cast<size_t>(std::max<int64_t>(1, seconds_to_frames(delay_seconds)));
    std::vector<float> line(d, 0.0f);
    size_t pos = 0;
    OnePole damp;
    damp.set(damping_hz);
    // As with the reverb: go round until the echoes of older rounds have died away.
    const double repeats = std::log(1e-5) / std::log(std::clamp(feedback, 0.01, 0.95));
    const int rounds = 1 + static_cast<int>(std::ceil(repeats * static_cast<double>(d) / static_cast<double>(n)));
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < n; ++i) {
            float echoed = line[pos];
            // Damping sits in the feedback path, so the first echo comes back undamped and later
            // ones grow darker.
            line[pos] = send[i] + damp.low(echoed) * static_cast<float>(feedback);
            if (++pos == d) pos = 0;
            if (round == rounds - 1) out[i] += static_cast<float>(level) * echoed;
        }
    }
}

namespace {

// Gain curve that never lets |x × gain| exceed ceiling: dips ahead of a peak (backward pass)
// and recovers after it (forward pass). circular: the buffer is a loop.
float limit(Pcm& x, float ceiling, bool circular) {
    const size_t n = x.size();
    if (n == 0) return 1.0f;
    std::vector<float> g(n);
    for (size_t i = 0; i < n; ++i) {
        float a = std::fabs(x[i]);
        // The gain this sample needs by itself: a peak of 2 under a ceiling of 1 needs 0.5.
        g[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    const float attack = static_cast<float>(1.0 - std::exp(-1.0 / (0.002 * SYNTH_RATE)));
    const float release = static_cast<float>(1.0 - std::exp(-1.0 / (0.12 * SYNTH_RATE)));
    // For a loop the first round changes no gains; it carries h across the seam so that the second
    // starts with the right value.
    const int rounds = circular ? 2 : 1;
    float h = 1.0f;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = n; k-- > 0;) {
            // Going backwards, the gain recovers towards 1 with a 2 ms time constant, so in
            // playing order it eases down before a peak: 0.5 at the peak, about 0.506 one frame
            // earlier.
            h = std::min(g[k], h + (1.0f - h) * attack);
            if (r == rounds - 1) g[k] = h;
        }
    }
    h = 1.0f;
    float lowest = 1.0f;
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < n; ++k) {
            // The same recovery forwards with 120 ms. It reads the bounds the backward pass
            // stored, so the order of the passes matters.
            h = std::min(g[k], h + (1.0f - h) * release);
            if (r == rounds - 1) {
                g[k] = h;
                lowest = std::min(lowest, h);
            }
        }
    }
    // The forward pass may raise nothing above the backward bound, so every sample fits.
    for (size_t i = 0; i < n; ++i) x[i] *= g[i];
    return lowest;
}

}  // namespace

float limit_loop(Pcm& loop, float ceiling) { return limit(loop, ceiling, true); }
float limit_once(Pcm& sound, float ceiling) { return limit(sound, ceiling, false); }

// Gives 0 for an empty buffer.
float peak_of(const Pcm& pcm) {
    float p = 0.0f;
    for (float x : pcm) p = std::max(p, std::fabs(x));
    return p;
}

float rms_of(const Pcm& pcm) {
    if (pcm.empty()) return 0.0f;
    // Summed in double, so small squares are not lost against a large total in long buffers.
    double s = 0.0;
    for (float x : pcm) s += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(s / static_cast<double>(pcm.size())));
}

void scale(Pcm& pcm, float gain) {
    for (auto& x : pcm) x *= gain;
}

void fade_ends(Pcm& sound, double fade_in_ms, double fade_out_ms) {
    const size_t n = sound.size();
    // Limited to the length of the sound. A time of 0 gives 0 frames, so the loop and its division
    // are skipped.
    size_t fin = std::min(n, static_cast<size_t>(fade_in_ms * SYNTH_RATE / 1000.0));
    size_t fout = std::min(n, static_cast<size_t>(fade_out_ms * SYNTH_RATE / 1000.0));
    for (size_t i = 0; i < fin; ++i) sound[i] *= static_cast<float>(i) / static_cast<float>(fin);
    // Counts from the last sample backwards, which becomes exactly 0. Where the fades overlap in a
    // short sound, both apply.
    for (size_t i = 0; i < fout; ++i) sound[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fout);
}
