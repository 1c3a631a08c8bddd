// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/music_ambient.cpp: the composer of the intro and the ambient tracks: soft pads,
// a slow bass, glass-bell arpeggios, a melody that is stated, answered and varied, high sparkles,
// and a large reverb that lets the bells ring over the seam of the loop.
#include <algorithm>
#include <cmath>

#include "assetgen/music_local.h"

namespace {

struct AmbientPalette {
    BellVoice arp_bell;
    PadVoice pad;
    int lead = 0;                  // 0 bell, 1 soft synth, 2 pluck
    BellVoice lead_bell;
    SynthVoice lead_synth;
    int arp_pattern[8] = {0, 1, 2, 3, 2, 1, 0, 0};
    int arp_length = 6;
    double arp_step = 0.5;         // beats between arpeggio notes
    bool sevenths = false;
    int melody_density = 0;
    ReverbSettings reverb;
    double echo_beats = 0.75;
    bool beat = false;             // the intro's light groove
    float pad_gain = 0.16f, arp_gain = 0.22f, lead_gain = 0.3f, bass_gain = 0.3f;
};

AmbientPalette ambient_palette(int p) {
    AmbientPalette a;
    a.reverb.room = 0.88;
    a.reverb.damping = 0.35;
    a.reverb.wet = 0.45;
    a.reverb.predelay = 0.03;
    a.arp_bell = BellVoice{3.5, 2.2, 0.8, 3.2, 0.15, 0.0};
    a.lead_bell = BellVoice{1.0, 1.8, 1.5, 2.6, 0.1, 3.0};
    a.lead_synth = SynthVoice{};
    a.lead_synth.waveform = 2;
    a.lead_synth.cutoff = 2400.0;
    a.lead_synth.env_amount = 800.0;
    a.lead_synth.attack = 0.06;
    a.lead_synth.sustain = 0.8;
    a.lead_synth.release = 0.5;
    a.lead_synth.vibrato = 14.0;
    switch (p) {
        case 0:   // the intro: bright bells over a light groove
            a.pad = PadVoice{0, 10.0, 1800.0, 0.8, 1.2, 0.0};
            a.arp_pattern[0] = 0; a.arp_pattern[1] = 2; a.arp_pattern[2] = 1; a.arp_pattern[3] = 3;
            a.arp_pattern[4] = 2; a.arp_pattern[5] = 4; a.arp_pattern[6] = 3; a.arp_pattern[7] = 1;
            a.arp_length = 8;
            a.melody_density = 1;
            a.lead = 0;
            a.lead_bell = BellVoice{2.0, 1.5, 0.6, 2.0, 0.2, 2.0};
            a.beat = true;
            a.reverb.wet = 0.32;
            a.reverb.room = 0.84;
            a.pad_gain = 0.12f;
            break;
        case 1:   // glass orchard: bright inharmonic glass, hollow pad
            a.pad = PadVoice{1, 6.0, 2200.0, 1.6, 2.0, 4.0};
            a.arp_bell = BellVoice{3.5, 2.4, 0.7, 3.5, 0.2, 1.5};
            a.lead = 0;
            break;
        case 2:   // frost chimes: thin high chimes in threes
            a.pad = PadVoice{2, 5.0, 2000.0, 2.0, 2.5, 0.0};
            a.arp_bell = BellVoice{5.19, 1.6, 0.5, 4.0, 0.3, 0.0};
            a.arp_pattern[0] = 0; a.arp_pattern[1] = 2; a.arp_pattern[2] = 4;
            a.arp_pattern[3] = 3; a.arp_pattern[4] = 2; a.arp_pattern[5] = 1;
            a.arp_length = 6;
            a.lead = 0;
            a.lead_bell = BellVoice{4.0, 1.2, 0.6, 3.0, 0.2, 4.0};
            a.reverb.room = 0.9;
            break;
        case 3:   // slow tide: warm saw pad, soft sung lead
            a.pad = PadVoice{0, 12.0, 900.0, 2.5, 3.0, 0.0};
            a.arp_bell = BellVoice{2.0, 1.4, 1.0, 2.5, 0.1, 0.0};
            a.arp_step = 1.0;
            a.lead = 1;
            a.pad_gain = 0.2f;
            a.sevenths = true;
            break;
        case 4:   // quiet prism: sevenths, plucked harp arpeggio
            a.pad = PadVoice{1, 8.0, 1800.0, 1.2, 1.5, 3.0};
            a.arp_bell = BellVoice{1.41, 2.0, 0.9, 2.8, 0.15, 2.0};
            a.arp_step = 0.5;
            a.lead = 2;
            a.sevenths = true;
            a.melody_density = 1;
            break;
        case 5:   // lantern drift: round bells, gentle lead
            a.pad = PadVoice{2, 7.0, 1600.0, 1.4, 1.8, 0.0};
            a.arp_bell = BellVoice{1.0, 2.6, 0.6, 2.2, 0.25, 3.0};
            a.arp_pattern[0] = 0; a.arp_pattern[1] = 1; a.arp_pattern[2] = 2; a.arp_pattern[3] = 3;
            a.arp_pattern[4] = 4; a.arp_pattern[5] = 3; a.arp_pattern[6] = 2; a.arp_pattern[7] = 1;
            a.arp_length = 8;
            a.lead = 1;
            a.melody_density = 1;
            break;
        case 6:   // vellum sky: waltz of music-box bells
            a.pad = PadVoice{1, 5.0, 2400.0, 1.0, 1.5, 5.0};
            a.arp_bell = BellVoice{4.0, 1.3, 0.4, 2.0, 0.35, 0.0};
            a.arp_pattern[0] = 0; a.arp_pattern[1] = 2; a.arp_pattern[2] = 1;
            a.arp_pattern[3] = 3; a.arp_pattern[4] = 2; a.arp_pattern[5] = 4;
            a.arp_length = 6;
            a.lead = 0;
            a.lead_bell = BellVoice{3.0, 1.0, 0.5, 2.4, 0.2, 2.0};
            a.melody_density = 1;
            break;
        case 7:   // crystal hours: dark pad, deep bells, echoes
            a.pad = PadVoice{0, 14.0, 700.0, 2.0, 2.5, 0.0};
            a.arp_bell = BellVoice{2.76, 2.0, 1.2, 4.0, 0.1, 1.0};
            a.arp_step = 0.75;
            a.lead = 0;
            a.lead_bell = BellVoice{1.0, 1.2, 2.0, 3.5, 0.0, 4.0};
            a.echo_beats = 1.5;
            a.reverb.damping = 0.5;
            break;
        case 8:   // still water: very slow, hollow pad and a soft voice
            a.pad = PadVoice{1, 4.0, 1400.0, 2.5, 3.0, 2.0};
            a.arp_bell = BellVoice{3.0, 1.0, 1.0, 3.8, 0.1, 0.0};
            a.arp_step = 1.0;
            a.lead = 1;
            a.lead_synth.vibrato = 8.0;
            a.reverb.room = 0.92;
            a.reverb.wet = 0.5;
            break;
        case 9:   // mica dreams: plucks and shimmering glass
            a.pad = PadVoice{2, 9.0, 1900.0, 1.5, 2.0, 0.0};
            a.arp_bell = BellVoice{6.0, 1.1, 0.4, 2.6, 0.3, 2.0};
            a.arp_step = 0.5;
            a.lead = 2;
            a.melody_density = 1;
            a.echo_beats = 0.5;
            break;
        default:  // evening glass: warm and full
            a.pad = PadVoice{0, 9.0, 1200.0, 1.5, 2.0, 0.0};
            a.arp_bell = BellVoice{3.5, 1.8, 0.8, 3.0, 0.15, 2.5};
            a.lead = 1;
            a.sevenths = true;
            a.lead_synth.waveform = 1;
            a.lead_synth.cutoff = 1200.0;
            a.lead_synth.env_amount = 600.0;
            a.lead_gain = 0.22f;
            break;
    }
    return a;
}

}  // namespace

Pcm compose_ambient(const TrackPlan& plan, int bars) {
    const LoopClock clock = make_clock(plan, bars);
    const AmbientPalette pal = ambient_palette(plan.palette);
    const std::vector<FormSection> form = track_form(plan);
    LoopMix mix(clock.frames);
    NoteCache notes;
    NoiseSource rng(plan.seed);
    const int bpb = plan.beats_per_bar;
    const int per_section = section_bars(plan);
    auto section_at = [&](int bar) { return form[static_cast<size_t>((bar / per_section) % static_cast<int>(form.size()))]; };
    // How far into its section a bar lies, 0 at its first bar and 1 after its last.
    auto progress = [&](int bar) { return static_cast<double>(bar % per_section) / per_section; };

    // Pads and bass: one swell per chord, overlapping the next so the harmony never gaps. The pad
    // is dark in the intro and the outro, opens up through the build and is widest in the
    // breakdown, where it carries the music alone.
    for (int bar = 0; bar < bars; bar += plan.bars_per_chord) {
        const FormSection sec = section_at(bar);
        const int chord = chord_at_bar(plan, bar);
        const int span = std::min(plan.bars_per_chord, bars - bar);
        const double held = clock.seconds(span * bpb) + 0.25;
        const int low = degree_at_or_above(plan, 55);
        int tones[4] = {chord, chord + 2, chord + 4, chord + 6};
        const bool seventh = pal.sevenths || sec.role == Section::BREAKDOWN || sec.role == Section::DEVELOP;
        const int count = seventh ? 4 : 3;
        PadVoice pad = pal.pad;
        float pad_gain = pal.pad_gain;
        switch (sec.role) {
            case Section::INTRO: pad.cutoff *= 0.45 + 0.55 * progress(bar); break;
            case Section::OUTRO: pad.cutoff *= 1.0 - 0.5 * progress(bar); break;
            case Section::BREAKDOWN: pad.cutoff *= 1.3; pad_gain *= 1.35f; break;
            case Section::BUILD: pad.cutoff *= 0.7 + 0.8 * progress(bar); break;
            default: break;
        }
        for (int k = 0; k < count; ++k) {
            double hz = note_hz(degree_to_midi(plan, place_in_octave(tones[k], low)));
            Pcm note = render_pad(pad, hz, held, 1.0, plan.seed * 31u + static_cast<uint32_t>(bar * 7 + k));
            mix.add(note, clock.at(bar * bpb), k == 3 ? 0.7f * pad_gain : pad_gain, 0.6f);
        }
        // The bass: chord root in the second octave; it waits in the intro and floats out of
        // the breakdown, and moves in fifths under the development.
        if (sec.role == Section::BREAKDOWN) continue;
        const int root = place_in_octave(chord, degree_at_or_above(plan, 36));
        SynthVoice bass;
        bass.waveform = 2;
        bass.cutoff = 500.0;
        bass.env_amount = 300.0;
        bass.attack = 0.12;
        bass.decay = 1.0;
        bass.sustain = 0.7;
        bass.release = 0.9;
        float gain = pal.bass_gain;
        if ((sec.role == Section::INTRO && progress(bar) < 0.5) || sec.role == Section::OUTRO) gain *= 0.5f;
        if (sec.role == Section::DEVELOP && plan.bars_per_chord >= 2) {
            // root for a bar, then the fifth below for the rest of the chord
            Pcm first = notes.synth(bass, note_hz(degree_to_midi(plan, root)), clock.seconds(bpb) - 0.1, 1.0);
            Pcm fifth = notes.synth(bass, note_hz(degree_to_midi(plan, root - 3)), held - clock.seconds(bpb) - 0.2, 0.9);
            mix.add(first, clock.at(bar * bpb), gain, 0.15f);
            mix.add(fifth, clock.at((bar + 1) * bpb), gain, 0.15f);
        } else {
            Pcm low_note = notes.synth(bass, note_hz(degree_to_midi(plan, root)), held - 0.2, 1.0);
            mix.add(low_note, clock.at(bar * bpb), gain, 0.15f);
        }
    }

    // Bell arpeggio over chord tones above middle C. Each part of the form plays it its own way:
    // sparse in the intro, turned round and lifted in the variation, an octave higher and in
    // double steps in the development, gone in the breakdown, thickening through the build.
    const int arp_low = degree_at_or_above(plan, 67);
    const int steps_per_bar = static_cast<int>(std::lround(bpb / pal.arp_step));
    for (int bar = 0; bar < bars; ++bar) {
        const FormSection sec = section_at(bar);
        const int chord = chord_at_bar(plan, bar);
        double keep = 0.95;
        float arp_gain = 0.75f * pal.arp_gain;   // room for the melody
        bool turned = false;
        int lift = 0, stride = 1;
        switch (sec.role) {
            case Section::INTRO: keep = 0.3 + 0.3 * progress(bar); arp_gain = pal.arp_gain; break;
            case Section::VARIATION: turned = true; lift = 7; arp_gain *= 0.75f; break;
            case Section::DEVELOP: lift = sec.occurrence % 2 ? 0 : 7; stride = 2; keep = 0.8; break;
            case Section::BREAKDOWN: keep = 0.0; break;
            case Section::BUILD: keep = 0.25 + 0.75 * progress(bar); lift = progress(bar) >= 0.5 ? 7 : 0; break;
            case Section::OUTRO: keep = 0.6 - 0.35 * progress(bar); turned = true; break;
            default: break;
        }
        const int base = place_in_octave(chord, arp_low) + lift;
        for (int s = 0; s < steps_per_bar; ++s) {
            int step_index = bar * steps_per_bar + s;
            int at = (step_index * stride) % pal.arp_length;
            int which = pal.arp_pattern[turned ? pal.arp_length - 1 - at : at];
            bool downbeat = s == 0;
            if (sec.role == Section::BREAKDOWN) {
                // one bell a chord, low and long
                if (!downbeat || bar % plan.bars_per_chord != 0) continue;
            } else if (!downbeat && rng.uniform() > keep) {
                continue;
            }
            int tone = base + 2 * which;          // every other degree: the chord's own tones
            if (!pal.sevenths && which == 3) tone = base + 7;    // the octave instead of a seventh
            if (sec.role == Section::BREAKDOWN) tone -= 7;
            double hz = note_hz(degree_to_midi(plan, tone));
            float velocity = (downbeat ? 0.9f : 0.6f) + 0.2f * static_cast<float>(rng.uniform());
            Pcm note = notes.bell(pal.arp_bell, hz, velocity);
            float g = lift > 0 ? 0.75f * arp_gain : arp_gain;
            mix.add(note, clock.at(bar * bpb + s * pal.arp_step), g, 0.7f, 0.25f);
        }
    }

    // The melody: the theme states it, the variation answers it an octave up on the arpeggio's
    // bell over a counter line, each development spins a new one, the breakdown hums a slow
    // fragment low down, the build brings a new line in, and the return plays the theme again
    // with its counter line. The intro and the outro leave room.
    const int lead_low = degree_at_or_above(plan, pal.lead == 2 ? 64 : 69);
    const int lead_high = lead_low + 9;
    for (int section = 0; section * per_section < bars; ++section) {
        const FormSection sec = form[static_cast<size_t>(section % static_cast<int>(form.size()))];
        if (sec.role == Section::INTRO || sec.role == Section::OUTRO) continue;
        const int first = section * per_section;
        const int length = std::min(per_section, bars - first);
        const bool theme = sec.role == Section::THEME || sec.role == Section::VARIATION || sec.role == Section::RETURN;
        uint32_t seed = plan.seed + (theme ? 11u : 11u + 97u * static_cast<uint32_t>(section));
        int density = pal.melody_density;
        int low = lead_low, high = lead_high;
        if (sec.role == Section::DEVELOP) density = std::min(2, density + (sec.occurrence % 2 == 0 ? 1 : 0));
        if (sec.role == Section::BREAKDOWN) {
            density = 0;
            low -= 5;
            high -= 5;
        }
        std::vector<NoteEvent> melody = make_melody(plan, first, length, density, low, high, seed);
        for (const NoteEvent& n : melody) {
            const bool up = sec.role == Section::VARIATION;
            double hz = note_hz(degree_to_midi(plan, n.degree + (up ? 7 : 0)));
            Pcm note;
            float gain = pal.lead_gain;
            if (up) {
                note = notes.bell(pal.arp_bell, hz, n.velocity);
                gain *= 0.7f;
            } else if (pal.lead == 0 || sec.role == Section::BREAKDOWN) {
                note = notes.bell(pal.lead_bell, hz, n.velocity);
            } else if (pal.lead == 1) {
                note = notes.synth(pal.lead_synth, hz, clock.seconds(n.length) * 0.9, n.velocity);
                gain *= 0.8f;
            } else {
                note = render_pluck(hz, 1.6, 0.5, n.velocity, plan.seed + static_cast<uint32_t>(n.beat * 8.0));
                gain *= 0.9f;
            }
            mix.add(note, clock.at(n.beat), gain, 0.55f, 0.35f);
        }
        if (sec.role == Section::VARIATION || sec.role == Section::RETURN) {
            std::vector<NoteEvent> counter = make_melody(plan, first, length, 0, lead_low - 7, lead_low,
                                                         plan.seed + 5u + 13u * static_cast<uint32_t>(sec.role == Section::RETURN));
            for (const NoteEvent& n : counter) {
                double hz = note_hz(degree_to_midi(plan, n.degree));
                Pcm note = notes.bell(pal.arp_bell, hz, 0.7f * n.velocity);
                mix.add(note, clock.at(n.beat), 0.6f * pal.arp_gain, 0.7f);
            }
        }
    }

    // Sparkles: now and then a very high chord tone, quiet, almost all reverb; more of them in
    // the breakdown, none while the intro is still dark.
    const int sparkle_low = degree_at_or_above(plan, 84);
    BellVoice sparkle{4.1, 0.9, 0.3, 2.5, 0.0, 5.0};
    for (int bar = 0; bar < bars; ++bar) {
        const FormSection sec = section_at(bar);
        const double chance = sec.role == Section::BREAKDOWN ? 0.9 : (sec.role == Section::INTRO && progress(bar) < 0.5 ? 0.0 : 0.45);
        if (rng.uniform() < chance) {
            int chord = chord_at_bar(plan, bar);
            int tone = snap_to_chord(sparkle_low + rng.below(5), chord, false);
            double beat = bar * bpb + 0.5 * rng.below(bpb * 2);
            Pcm note = notes.bell(sparkle, note_hz(degree_to_midi(plan, tone)), 0.5);
            mix.add(note, clock.at(beat), 0.12f, 1.0f, 0.4f);
        }
    }

    // The intro's groove: a soft kick, a rim on the backbeat and a shaker. It comes in after the
    // intro, drops to the shaker in the breakdown, returns half by half through the build and
    // leaves in the outro's second half so the loop breathes before it restarts.
    if (pal.beat) {
        Pcm kick = render_kick(52.0, 0.35, 0.2, 1.0);
        Pcm rim = render_clap(0.12, 0.6, plan.seed + 3u);
        for (int bar = 0; bar < bars; ++bar) {
            const FormSection sec = section_at(bar);
            const bool late = progress(bar) >= 0.5;
            if (sec.role == Section::INTRO || (sec.role == Section::OUTRO && late)) continue;
            const bool drums = sec.role != Section::BREAKDOWN && (sec.role != Section::BUILD || late);
            const bool busy = sec.role == Section::DEVELOP || sec.role == Section::RETURN;
            for (int b = 0; b < bpb; ++b) {
                double beat = bar * bpb + b;
                if (drums) {
                    if (b == 0 || b == 2) mix.add(kick, clock.at(beat), 0.55f, 0.05f);
                    if (b == 3 && (bar % 2 == 1 || busy)) mix.add(kick, clock.at(beat + 0.5), 0.3f, 0.05f);
                    if (b == 1 || b == 3) mix.add(rim, clock.at(beat), 0.25f, 0.3f);
                    if (busy && b == 1 && bar % 2 == 0) mix.add(rim, clock.at(beat + 0.75), 0.12f, 0.3f);
                }
                for (int half = 0; half < 2; ++half) {
                    Pcm shake = render_shaker(0.09, half == 1 ? 0.9 : 0.5, plan.seed + static_cast<uint32_t>(beat * 2 + half));
                    mix.add(shake, clock.at(beat + 0.5 * half), drums ? 0.12f : 0.08f, 0.2f);
                }
            }
        }
    }

    return mix.finish(pal.reverb, clock.seconds(pal.echo_beats), 0.35, 0.25);
}
