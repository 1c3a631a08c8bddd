// SPDX-License-Identifier: GPL-3.0-or-later
// tools/assetgen/loudness.h: how loud a sound is, measured the way broadcast meters do: the
// integrated loudness (K-weighted and gated, after ITU-R BS.1770), the true peak between the
// samples, and the loudest short window of a sound effect. The mastering of the tracks, the
// levelling of the samples and the tests all read these.
#pragma once
#include "assetgen/synth_core.h"

// Integrated loudness of a mono sound in LUFS: K-weighted mean square over 400 ms blocks
// (75 % overlap), gated at -70 LUFS and then 10 LU below the ungated level. loop: the sound
// repeats, so the filters start settled on its end and the last blocks run on into its start.
// Below every gate (silence, or shorter than a block): -70 or less.
double integrated_loudness(const Pcm& pcm, bool loop);

// The peak of the sound reconstructed between its samples (four times oversampled), linear.
float true_peak(const Pcm& pcm);

// The loudness of the loudest window of `seconds` (stepping a fifth of a window): K-weighted as
// above, so a full-scale 997 Hz sine reads -3.01 and a bass thump counts a little less than a
// chime. A window longer than the sound counts the missing part as silence.
double loudest_window_db(const Pcm& pcm, double seconds);

inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }
inline double gain_to_db(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }
