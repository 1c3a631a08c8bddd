// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/music_rhythmic.cpp: the composer of the rhythmic tracks: drum grooves on a
// sixteenth grid, bass lines that follow the chords, arpeggios through an echo, a lead melody
// and a pad, arranged in eight-bar sections that build, break down and lead back to the start.
#include <algorithm>
#include <cmath>

#include "assetgen/music_local.h"

namespace {

constexpr int R = -99;   // a rest in a bass pattern

struct RhythmPalette {
    uint16_t kick = 0x1111, snare = 0x1010, hat = 0x5555, open_hat = 0x4444;   // bit i = step i
    int bass[16] = {0, R, 0, R, 0, R, 0, R, 0, R, 0, R, 0, R, 0, R};           // degrees above the root
    double bass_gate = 0.8;           // of the time to the next bass note
    double swing = 0.0;               // of a sixteenth, on the odd sixteenths
    double swing8 = 0.0;              // beats, on the off-beat eighths (a shuffle)
    double kick_pitch = 48.0, kick_decay = 0.4;
    int snare_kind = 0;               // 0 snare, 1 clap, 2 both
    SynthVoice bass_voice;
    int arp_voice = 0;                // 0 synth, 1 pluck, 2 bell
    SynthVoice arp_synth;
    BellVoice arp_bell{3.0, 1.5, 0.3, 1.2, 0.1, 0.0};
    int arp_mode = 0;                 // 0 up, 1 up and down, 2 scattered, 3 octave jumps
    double arp_step = 0.25;           // beats
    int lead = 0;                     // 0 synth, 1 bell, 2 pluck
    SynthVoice lead_synth;
    BellVoice lead_bell{1.0, 1.4, 0.8, 1.8, 0.1, 3.0};
    int melody_density = 1;
    PadVoice pad{0, 10.0, 1100.0, 0.3, 0.6, 0.0};
    ReverbSettings reverb;
    double echo_beats = 0.75;
    float kick_gain = 0.55f, snare_gain = 0.36f, hat_gain = 0.15f, bass_gain = 0.28f;
    float arp_gain = 0.14f, lead_gain = 0.2f, pad_gain = 0.08f;
    float duck = 0.45f;               // how far the ducked bus dips under each kick
};

uint16_t steps(const char* pattern) {     // "x...x..." → bits, step 0 first
    uint16_t bits = 0;
    for (int i = 0; i < 16 && pattern[i]; ++i)
        if (pattern[i] != '.') bits = static_cast<uint16_t>(bits | (1u << i));
    return bits;
}

void set_bass(RhythmPalette& p, const int (&line)[16]) { std::copy(line, line + 16, p.bass); }

RhythmPalette rhythm_palette(int index) {
    RhythmPalette p;
    p.reverb.room = 0.8;
    p.reverb.damping = 0.45;
    p.reverb.wet = 0.22;
    p.reverb.predelay = 0.015;
    p.bass_voice.waveform = 0;
    p.bass_voice.cutoff = 260.0;
    p.bass_voice.env_amount = 900.0;
    p.bass_voice.env_decay = 0.09;
    p.bass_voice.resonance = 1.2;
    p.bass_voice.decay = 0.3;
    p.bass_voice.sustain = 0.7;
    p.bass_voice.release = 0.04;
    p.bass_voice.sub = 0.5;
    p.arp_synth.waveform = 0;
    p.arp_synth.cutoff = 900.0;
    p.arp_synth.env_amount = 2500.0;
    p.arp_synth.env_decay = 0.08;
    p.arp_synth.decay = 0.12;
    p.arp_synth.sustain = 0.2;
    p.arp_synth.release = 0.05;
    p.lead_synth.waveform = 1;
    p.lead_synth.cutoff = 1500.0;
    p.lead_synth.env_amount = 1800.0;
    p.lead_synth.env_decay = 0.25;
    p.lead_synth.attack = 0.01;
    p.lead_synth.sustain = 0.65;
    p.lead_synth.release = 0.12;
    p.lead_synth.vibrato = 12.0;
    switch (index) {
        case 0: {  // circuit run: four to the floor, bass on the off-beats, saw arpeggio
            p.kick = steps("x...x...x...x...");
            p.snare = steps("....x.......x...");
            p.hat = steps("x.x.x.x.x.x.x.x.");
            p.open_hat = steps("..x...x...x...x.");
            const int line[16] = {R, R, 0, R, R, R, 0, R, R, R, 0, R, R, R, 7, R};
            set_bass(p, line);
            p.lead_synth.waveform = 1;
            break;
        }
        case 1: {  // copper pulse: broken kick, claps, plucked eighths, copper bells
            p.kick = steps("x..x..x...x.....");
            p.snare = steps("....x.......x...");
            p.hat = steps("x.xxx.xxx.xxx.xx");
            p.open_hat = steps("..............x.");
            p.snare_kind = 1;
            const int line[16] = {0, R, R, 0, R, R, 7, R, R, R, 0, R, 4, R, 7, R};
            set_bass(p, line);
            p.arp_voice = 1;
            p.arp_step = 0.5;
            p.arp_mode = 2;
            p.lead = 1;
            p.lead_bell = BellVoice{1.41, 2.0, 0.6, 1.6, 0.15, 2.0};
            p.bass_voice.waveform = 1;
            p.bass_voice.cutoff = 220.0;
            break;
        }
        case 2: {  // neon stairs: rolling sixteenth bass, up-and-down arpeggio
            p.kick = steps("x...x...x...x...");
            p.snare = steps("....x.......x...");
            p.hat = steps("xxxxxxxxxxxxxxxx");
            p.open_hat = steps("..x...x...x...x.");
            const int line[16] = {0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 7, 0, 7};
            set_bass(p, line);
            p.bass_gate = 0.6;
            p.arp_mode = 1;
            p.lead_synth.waveform = 0;
            p.lead_synth.cutoff = 1800.0;
            p.hat_gain = 0.11f;
            p.bass_gain = 0.24f;
            break;
        }
        case 3: {  // signal drive: straight eighths, square arpeggio, driven lead
            p.kick = steps("x...x...x...x...");
            p.snare = steps("....x.......x...");
            p.hat = steps("x.x.x.x.x.x.x.x.");
            p.open_hat = steps("..x...x...x...x.");
            p.snare_kind = 2;
            const int line[16] = {0, R, 0, R, 0, R, 0, R, 0, R, 0, R, 0, R, 7, R};
            set_bass(p, line);
            p.arp_synth.waveform = 1;
            p.lead_synth.waveform = 0;
            p.lead_synth.drive = 0.4;
            p.echo_beats = 0.5;
            break;
        }
        case 4: {  // gravel beat: swung, heavy kick, walking bass, electric-piano bells
            p.kick = steps("x......x.x......");
            p.snare = steps("....x.......x...");
            p.hat = steps("x.x.x.x.x.x.x.x.");
            p.open_hat = 0;
            p.swing8 = 0.16;
            p.duck = 0.25f;
            p.kick_pitch = 46.0;
            p.kick_decay = 0.45;
            p.bass_gain = 0.2f;
            const int line[16] = {0, R, R, R, R, R, R, 0, R, 2, R, R, 4, R, 6, R};
            set_bass(p, line);
            p.bass_gate = 0.95;
            p.bass_voice.waveform = 2;
            p.bass_voice.cutoff = 700.0;
            p.arp_voice = 2;
            p.arp_bell = BellVoice{1.0, 1.2, 0.4, 1.5, 0.05, 4.0};
            p.arp_step = 0.5;
            p.arp_mode = 2;
            p.lead = 2;
            p.melody_density = 1;
            p.arp_gain = 0.12f;
            p.reverb.wet = 0.28;
            break;
        }
        case 5: {  // voltage garden: light four-on-the-floor, scattered bell arpeggio, sine lead
            p.kick = steps("x...x...x...x...");
            p.snare = steps("....x.......x...");
            p.hat = steps("..x...x...x...x.");
            p.open_hat = 0;
            p.snare_kind = 1;
            const int line[16] = {0, R, R, 0, R, R, 0, R, 4, R, R, 4, R, R, 7, R};
            set_bass(p, line);
            p.arp_voice = 2;
            p.arp_bell = BellVoice{3.0, 1.6, 0.25, 1.0, 0.2, 0.0};
            p.arp_mode = 2;
            p.lead_synth.waveform = 2;
            p.lead_synth.vibrato = 18.0;
            p.lead_gain = 0.26f;
            p.reverb.wet = 0.3;
            break;
        }
        case 6: {  // lattice engine: mechanical sixteenths, resonant acid bass
            p.kick = steps("x...x...x...x..x");
            p.snare = steps("....x.......x...");
            p.hat = steps("xxxxxxxxxxxxxxxx");
            p.open_hat = steps("..x.......x.....");
            p.snare_kind = 2;
            const int line[16] = {0, R, 0, 7, R, 0, R, 0, 0, R, 7, R, 0, 4, R, 0};
            set_bass(p, line);
            p.bass_gate = 0.55;
            p.bass_voice.resonance = 4.0;
            p.bass_voice.env_amount = 2200.0;
            p.bass_voice.env_decay = 0.12;
            p.bass_voice.drive = 0.3;
            p.arp_synth.waveform = 3;
            p.arp_mode = 3;
            p.hat_gain = 0.1f;
            break;
        }
        case 7: {  // iron sparks: broken beat, distorted bass, driven saw lead
            p.kick = steps("x.....x...x.....");
            p.snare = steps("....x..x....x...");
            p.hat = steps("x.x.x.x.x.x.x.x.");
            p.open_hat = steps("......x.......x.");
            const int line[16] = {0, R, R, 0, R, R, 0, R, R, R, 0, R, 7, R, 6, R};
            set_bass(p, line);
            p.bass_voice.drive = 0.6;
            p.bass_voice.cutoff = 400.0;
            p.lead_synth.waveform = 0;
            p.lead_synth.drive = 0.5;
            p.arp_mode = 1;
            p.arp_synth.waveform = 1;
            break;
        }
        case 8: {  // night shift: laid-back swing, smooth bass, plucks and a soft square
            p.kick = steps("x.......x.x.....");
            p.snare = steps("....x.......x...");
            p.hat = steps("x.x.x.x.x.x.x.x.");
            p.open_hat = steps("..............x.");
            p.swing8 = 0.09;
            p.duck = 0.25f;
            p.snare_kind = 1;
            const int line[16] = {0, R, R, R, R, R, 4, R, R, R, 0, R, R, R, 6, R};
            set_bass(p, line);
            p.bass_gate = 0.95;
            p.bass_voice.waveform = 2;
            p.bass_voice.cutoff = 600.0;
            p.arp_voice = 1;
            p.arp_step = 0.5;
            p.lead_synth.waveform = 1;
            p.lead_synth.cutoff = 900.0;
            p.lead_synth.env_amount = 700.0;
            p.melody_density = 1;
            p.reverb.wet = 0.3;
            break;
        }
        default: { // final stack: everything at once
            p.kick = steps("x...x...x...x...");
            p.snare = steps("....x.......x...");
            p.hat = steps("xxxxxxxxxxxxxxxx");
            p.open_hat = steps("..x...x...x...x.");
            p.snare_kind = 2;
            const int line[16] = {R, R, 0, R, R, R, 7, R, R, R, 0, R, R, R, 7, 0};
            set_bass(p, line);
            p.bass_voice.drive = 0.3;
            p.arp_mode = 1;
            p.lead_synth.waveform = 0;
            p.lead_synth.drive = 0.3;
            p.melody_density = 2;
            p.hat_gain = 0.11f;
            break;
        }
    }
    return p;
}

}  // namespace

Pcm compose_rhythmic(const TrackPlan& plan, int bars) {
    const LoopClock clock = make_clock(plan, bars);
    const RhythmPalette pal = rhythm_palette(plan.palette);
    const std::vector<FormSection> form = track_form(plan);
    LoopMix mix(clock.frames);
    NoteCache notes;
    NoiseSource rng(plan.seed);
    const int bpb = plan.beats_per_bar;
    using S = Section;

    auto step_beat = [&](int bar, int step) {
        double b = bar * bpb + step * 0.25;
        if (step % 2 == 1) b += pal.swing * 0.25;
        if (step % 4 == 2) b += pal.swing8;
        return b;
    };

    // Sounds that do not change from hit to hit are rendered once.
    const Pcm kick = render_kick(pal.kick_pitch, pal.kick_decay, 0.5, 1.0);
    const Pcm snare = render_snare(190.0, 0.16, 0.6, 1.0, plan.seed + 1u);
    const Pcm clap = render_clap(0.22, 1.0, plan.seed + 2u);
    const Pcm ghost = render_snare(210.0, 0.07, 0.3, 0.35, plan.seed + 3u);
    Pcm hats[4];
    for (int k = 0; k < 4; ++k) hats[k] = render_hat(0.045, 0.5, 1.0, plan.seed + 10u + static_cast<uint32_t>(k));
    const Pcm open_hat = render_hat(0.28, 0.4, 1.0, plan.seed + 20u);
    const Pcm tom_hi = render_tom(180.0, 0.25, 1.0);
    const Pcm tom_lo = render_tom(120.0, 0.3, 1.0);
    const Pcm crash = render_hat(1.4, 0.1, 1.0, plan.seed + 30u);

    const int bass_low = degree_at_or_above(plan, 31);
    const int pad_low = degree_at_or_above(plan, 55);
    const int arp_low = degree_at_or_above(plan, 62);

    for (int bar = 0; bar < bars; ++bar) {
        const int section = bar / 8;
        const int in_section = bar % 8;
        const FormSection sec = form[static_cast<size_t>(section % static_cast<int>(form.size()))];
        const S role = sec.role;
        const bool late = in_section >= 4;
        const bool last_bar = in_section == 7;
        const int chord = chord_at_bar(plan, bar);
        const bool full = role == S::THEME || role == S::VARIATION || role == S::DEVELOP || role == S::RETURN;
        const bool breakdown = role == S::BREAKDOWN;
        const bool roll = breakdown && in_section >= 6;
        // The intro starts on kick, hats and pad; the outro ends on them, so the loop's seam
        // falls between two bars of the same bare groove.
        const bool bare = (role == S::INTRO && !late) || (role == S::OUTRO && late);
        const bool kick_on = !breakdown || roll;
        const bool snare_on = role != S::INTRO && !bare;

        // Drums. The hats double up when the theme comes back, drop out when the groove is
        // stripped down, and the development adds a kick before the bar line now and then.
        uint16_t hat = pal.hat;
        if (role == S::VARIATION || role == S::RETURN) hat = static_cast<uint16_t>(pal.hat | (pal.hat << 1));
        if (role == S::DROP) hat = 0;
        uint16_t kicks = pal.kick;
        if (role == S::DEVELOP && sec.occurrence % 2 == 1 && in_section % 2 == 1) kicks = static_cast<uint16_t>(kicks | (1u << 14));
        for (int s = 0; s < 16; ++s) {
            const double beat = step_beat(bar, s);
            const int64_t at = clock.at(beat);
            const bool fill = last_bar && s >= 12 && !breakdown && role != S::OUTRO;
            if (kick_on && !roll && (kicks >> s & 1) && !fill) {
                mix.add(kick, at, pal.kick_gain, 0.03f);
                mix.duck(at, pal.duck);
            }
            if (roll) {
                // a snare roll that doubles its rate and swells into the next section
                bool hit = in_section == 6 ? s % 4 == 0 : (s < 8 ? s % 2 == 0 : true);
                float swell = 0.25f + 0.6f * static_cast<float>((in_section - 6) * 16 + s) / 32.0f;
                if (hit) mix.add(snare, at, pal.snare_gain * swell, 0.25f);
                if (s % 4 == 0) mix.add(kick, at, pal.kick_gain * 0.8f, 0.03f);
                continue;
            }
            if (snare_on && (pal.snare >> s & 1)) {
                if (pal.snare_kind != 1 && role != S::DROP) mix.add(snare, at, pal.snare_gain, 0.2f);
                if (pal.snare_kind != 0 || role == S::DROP)
                    mix.add(clap, at, pal.snare_gain * (pal.snare_kind == 2 ? 0.6f : 1.0f), 0.25f);
            } else if (snare_on && !breakdown && (s == 7 || s == 15) && rng.uniform() < 0.3) {
                mix.add(ghost, at, pal.snare_gain, 0.1f);
            }
            if (fill && role != S::INTRO) {
                const Pcm& t = s < 14 ? tom_hi : tom_lo;
                mix.add(s % 2 == 0 ? t : snare, at, s % 2 == 0 ? 0.26f : pal.snare_gain * 0.5f, 0.15f);
            }
            if (hat >> s & 1) {
                float accent = (s % 4 == 2) ? 1.0f : (s % 2 == 0 ? 0.75f : 0.5f);
                float g = pal.hat_gain * accent * (breakdown ? 0.6f : 1.0f);
                mix.add(hats[(bar * 16 + s) % 4], at, g, 0.1f);
            }
            if (full && (pal.open_hat >> s & 1)) mix.add(open_hat, at, pal.hat_gain * 0.7f, 0.15f);
        }
        if ((breakdown && in_section == 6) || (role == S::BUILD && sec.occurrence > 0 && in_section == 6)) {
            // noise climbing into the next section
            Pcm riser = render_riser(clock.seconds(2 * bpb), 300.0, 7000.0, 1.0, plan.seed + 40u + static_cast<uint32_t>(section));
            mix.add(riser, clock.at(bar * bpb), 0.1f, 0.4f);
        }
        if (in_section == 0 && (full || role == S::DROP || (role == S::BUILD && section > 0)))
            mix.add(crash, clock.at(bar * bpb), 0.18f, 0.3f);

        // Bass: the pattern over the chord root; silent in the first half of a breakdown and at
        // the bare ends of the loop; in the stripped-down section it pumps eighths in octaves.
        if (!(breakdown && in_section < 4) && !bare) {
            const int root = place_in_octave(chord, bass_low);
            const int next_chord = chord_at_bar(plan, bar + 1);
            // The next chord's root, as near to this one as it lies, for a step leading into it.
            int next_root = place_in_octave(next_chord, bass_low);
            if (next_root - root > 3) next_root -= 7;
            if (root - next_root > 3) next_root += 7;
            int line[16];
            for (int s = 0; s < 16; ++s) line[s] = pal.bass[s];
            if (role == S::DROP)
                for (int s = 0; s < 16; ++s) line[s] = s % 2 ? R : (s % 8 == 4 ? 7 : 0);
            int last_note = 15;
            while (last_note >= 0 && line[last_note] == R) --last_note;
            for (int s = 0; s < 16; ++s) {
                if (line[s] == R) continue;
                int next = s + 1;
                while (next < 16 && line[next] == R) ++next;
                double length = (next - s) * 0.25 * pal.bass_gate;
                int degree = root + line[s];
                if (s == last_note && s >= 12 && next_chord != chord)
                    degree = next_root + (next_root > root ? -1 : 1);   // approach from a step away
                double hz = note_hz(degree_to_midi(plan, degree));
                Pcm note = notes.synth(pal.bass_voice, hz, clock.seconds(length), s % 4 == 0 ? 1.0 : 0.85);
                mix.add_ducked(note, clock.at(step_beat(bar, s)), pal.bass_gain, 0.04f);
            }
        }

        // Pad: one chord per bar, quiet under the groove, louder in the breakdown and the
        // stripped-down section, opening up through the intro.
        {
            const bool seventh = role == S::DEVELOP || breakdown;
            int tones[4] = {place_in_octave(chord, pad_low), place_in_octave(chord + 2, pad_low),
                            place_in_octave(chord + 4, pad_low), place_in_octave(chord + 6, pad_low)};
            float g = pal.pad_gain * (breakdown ? 2.0f : (role == S::DROP ? 1.6f : (role == S::INTRO ? 0.8f : 1.0f)));
            PadVoice pad = pal.pad;
            if (role == S::INTRO) pad.cutoff *= 0.5 + 0.5 * in_section / 8.0;
            for (int k = 0; k < (seventh ? 4 : 3); ++k) {
                Pcm note = render_pad(pad, note_hz(degree_to_midi(plan, tones[k])), clock.seconds(bpb) + 0.05, 1.0,
                                      plan.seed * 17u + static_cast<uint32_t>(bar * 4 + k));
                mix.add_ducked(note, clock.at(bar * bpb), k == 3 ? 0.7f * g : g, 0.5f);
            }
        }

        // Arpeggio: chord tones over two octaves through the echo; it enters quietly in the
        // intro's second half, and each development runs it in another order.
        if (!bare && role != S::DROP && !(role == S::INTRO && !late)) {
            const int base = place_in_octave(chord, arp_low);
            const int tones[6] = {base, base + 2, base + 4, base + 7, base + 9, base + 11};
            const int count = static_cast<int>(std::lround(bpb / pal.arp_step));
            int mode = pal.arp_mode;
            if (role == S::DEVELOP) mode = (pal.arp_mode + 1 + sec.occurrence) % 4;
            if (role == S::RETURN) mode = (pal.arp_mode + 2) % 4;
            // the arpeggio steps back while the lead plays
            float g = pal.arp_gain * (role == S::INTRO ? 0.45f : (full ? 0.8f : 1.0f));
            for (int s = 0; s < count; ++s) {
                int i = bar * count + s;
                int which;
                switch (mode) {
                    case 1: { int k = i % 10; which = k < 6 ? k : 10 - k; break; }
                    case 2: which = (i * 7 + (i / 5)) % 6; break;
                    case 3: which = (i % 2) ? 3 + (i / 2) % 3 : (i / 2) % 3; break;
                    default: which = i % 6; break;
                }
                double hz = note_hz(degree_to_midi(plan, tones[which]));
                float v = (s % 4 == 0 ? 1.0f : 0.7f) * (0.85f + 0.15f * static_cast<float>(rng.uniform()));
                Pcm note;
                if (pal.arp_voice == 1) note = render_pluck(hz, 0.8, 0.6, v, plan.seed + static_cast<uint32_t>(i));
                else if (pal.arp_voice == 2) note = notes.bell(pal.arp_bell, hz, v);
                else note = notes.synth(pal.arp_synth, hz, clock.seconds(pal.arp_step) * 0.6, v);
                double beat = bar * bpb + s * pal.arp_step;
                if (pal.arp_step < 0.5 && s % 2 == 1) beat += pal.swing * 0.25;
                if (pal.arp_step == 0.5 && s % 2 == 1) beat += pal.swing8;
                mix.add_ducked(note, clock.at(beat), g, 0.3f, 0.45f);
            }
        }
    }

    // Lead: the theme is stated, comes back with its second half an octave up, and returns at
    // the end with its first half up instead; each development and the stripped-down sections
    // play lines of their own, and the breakdown a slow fragment on bells.
    const int lead_low = degree_at_or_above(plan, 67);
    for (int section = 0; section * 8 < bars; ++section) {
        const FormSection sec = form[static_cast<size_t>(section % static_cast<int>(form.size()))];
        const S role = sec.role;
        if (role == S::INTRO || role == S::BUILD || role == S::OUTRO) continue;
        const int first = section * 8;
        const int length = std::min(8, bars - first);
        const bool slow = role == S::BREAKDOWN;
        const bool theme = role == S::THEME || role == S::VARIATION || role == S::RETURN;
        uint32_t seed = plan.seed + (slow ? 71u : 41u) + (theme ? 0u : 131u * static_cast<uint32_t>(section));
        int density = slow ? 0 : pal.melody_density;
        if (role == S::DEVELOP) density = std::clamp(pal.melody_density + (sec.occurrence % 2 ? -1 : 1), 0, 2);
        if (role == S::DROP) density = std::max(0, pal.melody_density - 1);
        std::vector<NoteEvent> melody = make_melody(plan, first, length, density, lead_low, lead_low + 9, seed);
        for (const NoteEvent& n : melody) {
            const bool second_half = (n.beat - first * bpb) >= 4 * bpb;
            if (slow && n.beat - first * bpb >= 6 * bpb) break;    // leaves the roll alone
            int degree = n.degree;
            if ((role == S::VARIATION && second_half) || (role == S::RETURN && !second_half)) degree += 7;
            double hz = note_hz(degree_to_midi(plan, degree));
            Pcm note;
            float g = pal.lead_gain;
            if (slow || pal.lead == 1) note = notes.bell(pal.lead_bell, hz, n.velocity);
            else if (pal.lead == 2) note = render_pluck(hz, 1.2, 0.55, n.velocity, plan.seed + static_cast<uint32_t>(n.beat * 4));
            else note = notes.synth(pal.lead_synth, hz, clock.seconds(n.length) * 0.85, n.velocity);
            if (degree != n.degree) g *= 0.8f;
            double beat = n.beat;
            if (beat - std::floor(beat) == 0.5) beat += pal.swing8;   // the lead shuffles with the band
            mix.add(note, clock.at(beat), g, 0.35f, 0.3f);
        }
    }

    return mix.finish(pal.reverb, clock.seconds(pal.echo_beats), 0.3, 0.22);
}
