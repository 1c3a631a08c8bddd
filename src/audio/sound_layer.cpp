// SPDX-License-Identifier: GPL-3.0-or-later
// src/audio/sound_layer.cpp: the sound layer: SDL2 output at 44100 Hz stereo, a mixer of 32
// channels, samples decoded once with libmpg123, streams decoded as they play and looping
// without a gap, effect units on the mixed output, and the spectrum of what is heard.
//
// Threads: the main thread calls every function here; with a device, SDL's audio thread runs
// the mixer. The two never wait on each other while sounds start, stop and change: the main
// thread publishes a channel's new sound through atomics and the mixer takes it at the start
// of its next block (a sound server's thread in real time must never wait for a game thread
// that the machine's load keeps off a core). Only freeing a sample, closing a stream and
// creating a unit hand memory back: that waits until the mixer has passed a block boundary.
// The mixer allocates nothing; streams decode on the mixing thread into a buffer of their own
// that was filled once at open (so libmpg123 has done its own allocations by then).
#include "audio/sound_layer.h"

#include "audio/sound_local.h"

#include <SDL.h>
#include <mpg123.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t MIXER_TYPE = 5;              // 32-bit float frames on the 16-bit scale
// A sound started between two blocks is first heard at the start of the next block, so the
// block is short: 256 frames (5.8 ms) keep the wait small, and the effect units, which are
// called once per block, cost no more per frame.
constexpr int32_t BLOCK_FRAMES = 256;          // stereo frames mixed at once = per unit call
// How long an old device goes on after a larger one took over the mix: it plays out what the
// server holds of it (silence follows, mixed under the new stream), so the change is no break.
constexpr int64_t OLD_DEVICE_PLAY_OUT_US = 300000;
// Below the sound server's own real-time threads, above every ordinary thread.
constexpr int MIXING_THREAD_RT_PRIORITY = 3;
constexpr int32_t MAX_SAMPLES = 512;
constexpr int32_t MAX_STREAMS = 16;
constexpr int32_t MAX_UNITS = 16;
constexpr int32_t CHANNEL_BITS = 5;            // handle = channel | start count << 5
constexpr uint32_t MAX_START_COUNT = (1u << 25) - 1;
constexpr int32_t MIN_FREQUENCY = 100;
// A playback rate has no upper limit (a fast ball's bounce goes past 17 times a sample's own
// rate); the rates a sample or a stream may be made with stay within this.
constexpr int32_t MAX_SOURCE_RATE = 4 * SOUND_MIX_RATE;
constexpr int32_t STREAM_BUFFER = 16384;       // decoded mono samples a stream keeps ahead
constexpr int32_t STREAM_RUN = STREAM_BUFFER / 2;   // most samples one mixing run may read
constexpr int32_t STREAM_PRIME = 4096;         // decoded at open, off the mixing thread
constexpr int32_t FFT_SIZE = 2 * SPECTRUM_BINS;
constexpr size_t MAX_SAMPLE_FRAMES = size_t(SOUND_MIX_RATE) * 600;

struct Sample {
    std::vector<int16_t> data;
    int32_t rate = SOUND_MIX_RATE;
};

struct Stream {
    mpg123_handle* decoder = nullptr;
    int32_t rate = SOUND_MIX_RATE;
    TagStore tags;
    std::atomic<bool> rewind_requested{false};
    // The one channel that may play it: a stream moved to a new channel is never mixed twice
    // in a block, whichever channel the mixer reaches first.
    std::atomic<int32_t> owner{-1};
    // Mixer-owned once the stream is published: decoded samples [begin, end) of buffer and
    // the fractional read position from begin.
    int32_t begin = 0;
    int32_t end = 0;
    double fraction = 0.0;
    bool dead = false;                          // decoding failed for good: it plays silence
    int16_t buffer[STREAM_BUFFER];
};

// A channel's sounds are numbered by its start count. A start writes the sound's source and
// first settings and then its number, inside an odd `change` count; the mixer takes a complete
// start at the beginning of a block and leaves a channel whose start is half written out of
// that one block. Ends are numbers too: `ended` names the latest sound that is over, so a
// sound ending in the mixer can never end a newer start that it has not seen yet.
struct Channel {
    // Written by the main thread only (the mixer reads them).
    std::atomic<uint32_t> change{0};            // odd while a start is being written
    std::atomic<uint32_t> started{0};           // sounds started here so far
    std::atomic<Sample*> sample{nullptr};       // the latest start's source: a sample,
    std::atomic<Stream*> stream{nullptr};       // or a stream
    std::atomic<int32_t> volume{255};
    std::atomic<int32_t> frequency{SOUND_MIX_RATE};
    std::atomic<int32_t> loop_mode{LOOP_OFF};
    std::atomic<bool> paused{false};
    // The latest sound that is over: set by a stop on the main thread and by the mixer at the
    // end of a pass; it only moves forward. The channel plays while ended != started.
    std::atomic<uint32_t> ended{0};
    // Mixer-owned: the sound being mixed and where it is.
    uint32_t mixing = 0;
    Sample* mixing_sample = nullptr;
    Stream* mixing_stream = nullptr;
    double position = 0.0;                      // sample channels: in source frames
    int32_t direction = 1;
};

struct Unit {
    EffectCallback callback = nullptr;
    int32_t priority = 0;
    void* user = nullptr;
    std::atomic<bool> active{false};
};

// Memory the main thread let go of while the mixer may still read it: deleted once the mixer
// has acknowledged the request it was retired under.
struct Retired {
    Sample* sample = nullptr;
    Stream* stream = nullptr;
    uint32_t request = 0;
};
constexpr int32_t MAX_RETIRED = MAX_SAMPLES + MAX_STREAMS;

struct Layer {
    bool started = false;
    // Main thread: the newest device, what it granted per callback, its buffer step and
    // number, and an old device playing out after a re-opening.
    SDL_AudioDeviceID device = 0;
    int32_t device_frames = 0;
    int32_t buffer_step = 0;
    uint32_t device_number = 0;
    SDL_AudioDeviceID old_device = 0;
    int64_t old_device_close_us = 0;
    bool steps_allowed = false;                 // false: the player chose the server's buffer
    // Which device mixes. Callbacks get their device's number; the one whose number is
    // `mixing_device` mixes, holding `mixer_busy` meanwhile, the others give silence. A new
    // device is named in `next_device` and takes the mix over at its first callback that
    // finds the mixer free, starting the rhythm from next_frames and next_server_ms (written
    // by the main thread before next_device).
    std::atomic<uint32_t> mixing_device{0};
    std::atomic<uint32_t> next_device{0};
    std::atomic<bool> mixer_busy{false};
    int32_t next_frames = 0;
    int32_t next_server_ms = 0;
    uint32_t raised_device = 0;                 // mixing thread: its priority was asked for
    Channel channels[SOUND_CHANNELS];
    Sample* samples[MAX_SAMPLES] = {};
    Stream* streams[MAX_STREAMS] = {};
    Unit units[MAX_UNITS];
    int32_t unit_count = 0;                     // main thread: units 0..unit_count-1 exist
    // By ascending priority, then creation. A new unit goes into the order the mixer is not
    // reading, which is then published as (order << 8 | count).
    int32_t unit_orders[2][MAX_UNITS] = {};
    std::atomic<uint32_t> unit_order{0};
    uint32_t unit_order_request = 0;            // the boundary after the latest publication
    std::atomic<int32_t> master_volume{255};

    // Block boundaries: the main thread raises `request` after it has stopped what it is about
    // to free; the mixer reads it at the start of a block, before the channels, and hands it
    // back in `acknowledged` when that block is done. From then on it never reads the memory.
    std::atomic<uint32_t> request{0};
    std::atomic<uint32_t> acknowledged{0};
    Retired retired[MAX_RETIRED];
    int32_t retired_count = 0;

    // Mixer state.
    float dry[2 * BLOCK_FRAMES] = {};           // the mix before any unit (the "unprocessed")
    float wet[2 * BLOCK_FRAMES] = {};           // what the first unit reads
    int16_t out_block[2 * BLOCK_FRAMES] = {};
    int32_t out_taken = BLOCK_FRAMES;           // frames of out_block already handed out

    // The device's rhythm: kept by the mixing thread (reset by the main thread while no
    // device mixes), published for the main thread through the atomics.
    DeviceRhythm rhythm;
    std::atomic<int64_t> last_call_at_us{0};    // when the latest callback began (monotonic)
    std::atomic<int64_t> calls{0};
    std::atomic<int64_t> late_calls{0};
    std::atomic<int64_t> dry_calls{0};
    std::atomic<int64_t> longest_call_gap_us{0};
    std::atomic<int64_t> longest_mix_us{0};     // the longest time one callback took to mix
    std::atomic<bool> wants_larger{false};

    // Latest output, mono, for the spectrum: written by the mixer, read by the main thread.
    std::atomic<float> history[FFT_SIZE];
    std::atomic<uint32_t> history_written{0};
};

Layer layer;
char start_error[256];
// The PULSE_LATENCY_MSEC this layer set last (it stays set after a close): a value that
// differs is the player's.
char server_buffer_set[16];

// Main-thread spectrum work space.
float spectrum_out[SPECTRUM_BINS];
float fft_re[FFT_SIZE];
float fft_im[FFT_SIZE];
float fft_window[FFT_SIZE];
float fft_cos[FFT_SIZE / 2];
float fft_sin[FFT_SIZE / 2];
uint16_t fft_reversed[FFT_SIZE];

int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int16_t to_int16(float v) {
    if (!(v > -32768.0f)) return -32768;
    if (v >= 32767.0f) return 32767;
    return int16_t(v);
}

void prepare_fft_tables() {
    const double pi = 4.0 * std::atan(1.0);
    for (int32_t i = 0; i < FFT_SIZE; ++i) {
        fft_window[i] = float(0.5 - 0.5 * std::cos(2.0 * pi * i / FFT_SIZE));
        int32_t r = 0;
        for (int32_t bit = 1, rev = FFT_SIZE >> 1; bit < FFT_SIZE; bit <<= 1, rev >>= 1) {
            if (i & bit) r |= rev;
        }
        fft_reversed[i] = uint16_t(r);
    }
    for (int32_t i = 0; i < FFT_SIZE / 2; ++i) {
        fft_cos[i] = float(std::cos(2.0 * pi * i / FFT_SIZE));
        fft_sin[i] = float(-std::sin(2.0 * pi * i / FFT_SIZE));
    }
}

Sample* sample_of(int32_t handle) {
    if (!layer.started || handle < 1 || handle > MAX_SAMPLES) return nullptr;
    return layer.samples[handle - 1];
}

Stream* stream_of(int32_t handle) {
    if (!layer.started || handle < 1 || handle > MAX_STREAMS) return nullptr;
    return layer.streams[handle - 1];
}

// The start count a handle carries for a channel's n-th sound: 1..MAX_START_COUNT, round again.
uint32_t handle_count(uint32_t started) { return (started - 1) % MAX_START_COUNT + 1; }

bool is_playing(const Channel& c) {
    return c.ended.load() != c.started.load(std::memory_order_relaxed);
}

// A handle's channel when the handle still names its sound (or is a bare channel number).
Channel* channel_of(int32_t handle) {
    if (!layer.started || handle < 0) return nullptr;
    Channel& c = layer.channels[handle & (SOUND_CHANNELS - 1)];
    uint32_t count = uint32_t(handle) >> CHANNEL_BITS;
    if (count != 0 && count != handle_count(c.started.load(std::memory_order_relaxed))) {
        return nullptr;
    }
    return &c;
}

// The lowest free channel, so the fixed ones at the top are taken last; -1 when all are busy.
int32_t find_free_channel() {
    for (int32_t index = 0; index < SOUND_CHANNELS; ++index) {
        if (!is_playing(layer.channels[index])) return index;
    }
    return -1;
}

// Publishes a new sound on the channel (cutting off what played there) and returns its handle.
// in:  the main thread, the only writer of a channel's start
// out: the sound's source and settings written inside an odd change count; the mixer takes it
//      whole at its next block or, if it meets the odd count, leaves the channel out of that one
int32_t start_channel(int32_t index, Sample* sample, Stream* stream, int32_t frequency,
                      bool paused) {
    Channel& c = layer.channels[index];
    const uint32_t change = c.change.load(std::memory_order_relaxed);
    const uint32_t number = c.started.load(std::memory_order_relaxed) + 1;
    c.change.store(change + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    c.sample.store(sample, std::memory_order_relaxed);
    c.stream.store(stream, std::memory_order_relaxed);
    c.volume.store(255, std::memory_order_relaxed);
    c.frequency.store(frequency, std::memory_order_relaxed);
    c.loop_mode.store(LOOP_OFF, std::memory_order_relaxed);
    c.paused.store(paused, std::memory_order_relaxed);
    c.started.store(number, std::memory_order_relaxed);
    c.change.store(change + 2, std::memory_order_release);
    return index | int32_t(handle_count(number) << CHANNEL_BITS);
}

// Ends whatever the channel plays now; the mixer leaves it out from its next block on.
void stop_channel(Channel& c) { c.ended.store(c.started.load(std::memory_order_relaxed)); }

// The mixer, at the end of a pass of the sound it mixes: unless a newer sound has already
// been stopped (or the same one), that sound is over.
void end_mixed_sound(Channel& c) {
    uint32_t ended = c.ended.load();
    while (int32_t(c.mixing - ended) > 0 && !c.ended.compare_exchange_weak(ended, c.mixing)) {
    }
}

// Asks the mixer to pass a block boundary; what was stopped before this call is never read by
// the mixer once the returned request is acknowledged.
uint32_t request_boundary() { return layer.request.fetch_add(1) + 1; }

bool boundary_passed(uint32_t request) {
    return int32_t(layer.acknowledged.load() - request) >= 0;
}

// Waits until the mixer has passed the boundary of `request`. The device calls every few
// milliseconds; a device that has stopped calling (lost, or never started) holds no callback
// either, which SDL's lock shows without keeping the mixer waiting on this thread.
void wait_for_boundary(uint32_t request) {
    if (!layer.device) return;   // no device: the mixer runs only inside sound_mix_frames
    for (int32_t waited = 0; !boundary_passed(request); ++waited) {
        if (waited == 50) {
            // Either device may be the one mixing while a new one takes over.
            SDL_LockAudioDevice(layer.device);
            SDL_UnlockAudioDevice(layer.device);
            if (layer.old_device != 0) {
                SDL_LockAudioDevice(layer.old_device);
                SDL_UnlockAudioDevice(layer.old_device);
            }
            return;
        }
        SDL_Delay(1);
    }
}

void delete_retired(Retired& r);

// Deletes what the mixer can no longer reach; with `all`, first waits until that is everything.
void collect_retired(bool all) {
    if (all && layer.retired_count > 0) {
        wait_for_boundary(layer.retired[layer.retired_count - 1].request);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < layer.retired_count; ++i) {
        Retired& r = layer.retired[i];
        if (!layer.device || boundary_passed(r.request)) {
            delete_retired(r);
        } else {
            layer.retired[kept++] = r;
        }
    }
    layer.retired_count = kept;
}

// Hands a sample or stream whose channels are stopped to deletion after the next boundary.
void retire(Sample* sample, Stream* stream) {
    if (layer.retired_count == MAX_RETIRED) collect_retired(true);
    Retired& r = layer.retired[layer.retired_count++];
    r.sample = sample;
    r.stream = stream;
    r.request = request_boundary();
    collect_retired(false);
}

mpg123_handle* new_decoder() {
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return nullptr;
    // Gapless decoding trims the encoder's delay and padding (from the LAME tag), so a
    // stream's end meets its start sample-exactly. The tag is parsed by us, not here.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    }
    return decoder;
}

void delete_decoder(mpg123_handle* decoder) {
    if (!decoder) return;
    mpg123_close(decoder);
    mpg123_delete(decoder);
}

void delete_retired(Retired& r) {
    delete r.sample;
    if (r.stream) delete_decoder(r.stream->decoder);
    delete r.stream;
    r = Retired{};
}

int32_t decoder_rate(mpg123_handle* decoder) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) return 0;
    return int32_t(rate);
}

// Makes at least `need` decoded samples available from s.begin, looping at the file's end.
// Runs on the mixing thread (or at open): no allocation, only libmpg123's reads.
bool fill_stream(Stream& s, int32_t need) {
    if (s.dead) return false;
    int32_t empty_reads = 0;   // reads in a row that gave nothing: a file that never decodes
    while (s.end - s.begin < need) {
        if (s.end == STREAM_BUFFER || STREAM_BUFFER - s.begin < need) {
            int32_t kept = s.end - s.begin;
            std::memmove(s.buffer, s.buffer + s.begin, size_t(kept) * sizeof(int16_t));
            s.begin = 0;
            s.end = kept;
        }
        size_t want = size_t(STREAM_BUFFER - s.end) * sizeof(int16_t);
        size_t missing = size_t(need - (s.end - s.begin)) * sizeof(int16_t);
        if (missing < want) want = missing;
        size_t done = 0;
        int result = mpg123_read(s.decoder, reinterpret_cast<unsigned char*>(s.buffer + s.end),
                                 want, &done);
        s.end += int32_t(done / sizeof(int16_t));
        empty_reads = done > 0 ? 0 : empty_reads + 1;
        const bool usable = result == MPG123_OK || result == MPG123_NEW_FORMAT || result == MPG123_DONE;
        if (!usable || empty_reads > 4) {
            s.dead = true;
            return false;
        }
        // The end of the file: go on from its first sample (gapless, so sample-exact).
        if (result == MPG123_DONE && mpg123_seek(s.decoder, 0, SEEK_SET) < 0) {
            s.dead = true;
            return false;
        }
    }
    return true;
}

void apply_rewind(Stream& s) {
    if (!s.rewind_requested.exchange(false)) return;
    s.begin = s.end = 0;
    s.fraction = 0.0;
    if (!s.dead && mpg123_seek(s.decoder, 0, SEEK_SET) < 0) s.dead = true;
}

// in:  a busy, unpaused sample channel
// out: its frames added to dry at gain; the channel ends at the end of a pass unless it
//      loops back and forth
void mix_sample_channel(Channel& c, float gain, int32_t frames) {
    const Sample& s = *c.mixing_sample;
    const int16_t* data = s.data.data();
    const int32_t length = int32_t(s.data.size());
    const double last = double(length - 1);
    const double step = double(c.frequency.load(std::memory_order_relaxed)) / SOUND_MIX_RATE;
    const bool bounce = c.loop_mode.load(std::memory_order_relaxed) == LOOP_BACK_AND_FORTH;
    float* dry = layer.dry;
    for (int32_t f = 0; f < frames; ++f) {
        int32_t i = int32_t(c.position);
        float t = float(c.position - i);
        float a = data[i];
        float b = i + 1 < length ? data[i + 1] : a;
        float v = (a + (b - a) * t) * gain;
        dry[2 * f] += v;
        dry[2 * f + 1] += v;
        c.position += step * c.direction;
        if (c.direction > 0 && c.position > last) {
            if (!bounce) { end_mixed_sound(c); return; }
            c.position = last - (c.position - last);
            if (c.position < 0.0) c.position = 0.0;
            c.direction = -1;
        } else if (c.direction < 0 && c.position < 0.0) {
            if (!bounce) { end_mixed_sound(c); return; }
            c.position = -c.position;
            if (c.position > last) c.position = last;
            c.direction = 1;
        }
    }
}

// Moves the read position `count` decoded samples on, decoding (and dropping) what the buffer
// does not hold yet: a stream played many times faster than its own rate.
bool skip_stream(Stream& s, double count) {
    while (count >= 1.0) {
        if (s.end == s.begin && !fill_stream(s, count < STREAM_RUN ? int32_t(count) : STREAM_RUN)) {
            return false;
        }
        const int32_t held = s.end - s.begin;
        const int32_t taken = count < double(held) ? int32_t(count) : held;
        s.begin += taken;
        count -= taken;
    }
    return true;
}

// in:  a busy, unpaused stream channel
// out: its frames added to dry at gain, read in runs that each fit the stream's buffer; the
//      channel ends when the file cannot be decoded any further
void mix_stream_channel(Channel& c, float gain, int32_t frames) {
    Stream& s = *c.mixing_stream;
    apply_rewind(s);
    const double step = double(c.frequency.load(std::memory_order_relaxed)) / SOUND_MIX_RATE;
    float* dry = layer.dry;
    int32_t f = 0;
    while (f < frames) {
        int32_t run = frames - f;
        if (s.fraction + run * step + 2.0 > STREAM_RUN) {
            run = int32_t((STREAM_RUN - 2.0 - s.fraction) / step);
            if (run < 1) run = 1;
        }
        // The run reads the samples under its frames and the one after each for interpolation.
        const int32_t need = int32_t(s.fraction + (run - 1) * step) + 2;
        if (!fill_stream(s, need)) {
            end_mixed_sound(c);
            return;
        }
        const int16_t* data = s.buffer + s.begin;
        double position = s.fraction;
        for (int32_t k = 0; k < run; ++k, ++f) {
            int32_t i = int32_t(position);
            float t = float(position - i);
            float a = data[i];
            float v = (a + (float(data[i + 1]) - a) * t) * gain;
            dry[2 * f] += v;
            dry[2 * f + 1] += v;
            position += step;
        }
        const double whole = std::floor(position);
        s.fraction = position - whole;
        if (!skip_stream(s, whole)) {
            end_mixed_sound(c);
            return;
        }
    }
}

// Takes the channel's latest complete start and tells whether it has a sound to mix now: a
// start is taken whole or, while the main thread is still writing one, not at all this block
// (the old sound is being cut off anyway; the new one begins a block later).
bool take_channel(Channel& c, int32_t index) {
    const uint32_t change = c.change.load(std::memory_order_acquire);
    if (change & 1) return false;
    const uint32_t started = c.started.load(std::memory_order_relaxed);
    Sample* sample = c.sample.load(std::memory_order_relaxed);
    Stream* stream = c.stream.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (c.change.load(std::memory_order_relaxed) != change) return false;
    if (started != c.mixing) {
        c.mixing = started;
        c.mixing_sample = sample;
        c.mixing_stream = stream;
        c.position = 0.0;
        c.direction = 1;
    }
    if (int32_t(c.ended.load() - c.mixing) >= 0) return false;   // stopped or over
    if (c.paused.load(std::memory_order_relaxed)) return false;
    if (c.mixing_stream) {
        return c.mixing_stream->owner.load(std::memory_order_relaxed) == index;
    }
    return c.mixing_sample != nullptr;
}

// One block: channels into dry, units from wet in ascending priority, into out_block.
void mix_block() {
    // Read before any channel: everything stopped before this request is seen stopped below.
    const uint32_t request = layer.request.load();
    std::memset(layer.dry, 0, sizeof layer.dry);
    const float master = float(layer.master_volume.load(std::memory_order_relaxed)) / 255.0f;
    for (int32_t index = 0; index < SOUND_CHANNELS; ++index) {
        Channel& c = layer.channels[index];
        if (!take_channel(c, index)) continue;
        float gain = float(c.volume.load(std::memory_order_relaxed)) / 255.0f;
        if (c.mixing_sample) {
            mix_sample_channel(c, gain * master, BLOCK_FRAMES);
        } else {
            mix_stream_channel(c, gain, BLOCK_FRAMES);
        }
    }
    std::memcpy(layer.wet, layer.dry, sizeof layer.wet);
    void* current = layer.wet;
    const uint32_t order = layer.unit_order.load(std::memory_order_acquire);
    const int32_t* unit_order = layer.unit_orders[order >> 8];
    for (int32_t k = 0; k < int32_t(order & 0xFF); ++k) {
        Unit& u = layer.units[unit_order[k]];
        if (!u.active.load(std::memory_order_relaxed)) continue;
        void* result = u.callback(layer.dry, current, BLOCK_FRAMES, u.user);
        if (result) current = result;
    }
    const float* mixed = static_cast<const float*>(current);
    uint32_t written = layer.history_written.load(std::memory_order_relaxed);
    for (int32_t f = 0; f < BLOCK_FRAMES; ++f) {
        int16_t left = to_int16(mixed[2 * f]);
        int16_t right = to_int16(mixed[2 * f + 1]);
        layer.out_block[2 * f] = left;
        layer.out_block[2 * f + 1] = right;
        float mono = (float(left) + float(right)) * (0.5f / 32768.0f);
        layer.history[(written + uint32_t(f)) % FFT_SIZE].store(mono, std::memory_order_relaxed);
    }
    layer.history_written.store(written + BLOCK_FRAMES, std::memory_order_release);
    layer.out_taken = 0;
    layer.acknowledged.store(request);
}

void mix_output(int16_t* out, int32_t frames) {
    while (frames > 0) {
        if (layer.out_taken == BLOCK_FRAMES) mix_block();
        int32_t n = BLOCK_FRAMES - layer.out_taken;
        if (n > frames) n = frames;
        std::memcpy(out, layer.out_block + 2 * layer.out_taken, size_t(n) * 2 * sizeof(int16_t));
        layer.out_taken += n;
        out += 2 * n;
        frames -= n;
    }
}

// The device's buffer is short, so its thread must run as soon as the device calls, also while
// the drawing threads keep both cores busy. On its first call the thread asks for real-time
// round-robin scheduling (granted to root and to users with an RTPRIO limit), else for the
// highest ordinary priority it may take; where neither is granted it stays as it was.
void raise_mixing_thread_priority() {
    sched_param param{};
    param.sched_priority = MIXING_THREAD_RT_PRIORITY;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
    const id_t thread = id_t(syscall(SYS_gettid));
    for (int nice = -20; nice < 0; nice += 5) {
        if (setpriority(PRIO_PROCESS, thread, nice) == 0) return;
    }
}

int64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void time_device_call() {
    const int64_t now = monotonic_us();
    DeviceRhythm& r = layer.rhythm;
    const int64_t late = r.late_calls;
    const int64_t dry = r.dry_calls;
    const int64_t gap = r.note_call(now);
    if (gap > layer.longest_call_gap_us.load(std::memory_order_relaxed)) {
        layer.longest_call_gap_us.store(gap, std::memory_order_relaxed);
    }
    if (r.late_calls != late) layer.late_calls.fetch_add(r.late_calls - late, std::memory_order_relaxed);
    if (r.dry_calls != dry) layer.dry_calls.fetch_add(r.dry_calls - dry, std::memory_order_relaxed);
    if (r.wants_larger) layer.wants_larger.store(true, std::memory_order_relaxed);
    layer.last_call_at_us.store(now, std::memory_order_relaxed);
    layer.calls.fetch_add(1, std::memory_order_release);
}

// in:  the device's number as user data
// out: the mix, when this device is the one that mixes or takes the mix over now; silence
//      from a device that was replaced and plays out, or that waits for the mixer to be free.
//      The handover needs nothing of the main thread, which a busy machine may keep waiting.
void SDLCALL device_callback(void* user, Uint8* stream, int bytes) {
    const uint32_t number = uint32_t(reinterpret_cast<uintptr_t>(user));
    const bool mine = number == layer.mixing_device.load(std::memory_order_acquire) ||
                      number == layer.next_device.load(std::memory_order_acquire);
    if (!mine || layer.mixer_busy.exchange(true, std::memory_order_acquire)) {
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    if (number == layer.next_device.load(std::memory_order_relaxed)) {
        layer.mixing_device.store(number, std::memory_order_relaxed);
        layer.next_device.store(0, std::memory_order_relaxed);
        layer.rhythm = DeviceRhythm(layer.next_frames, layer.next_server_ms, SOUND_MIX_RATE);
        layer.wants_larger.store(false, std::memory_order_relaxed);
    } else if (number != layer.mixing_device.load(std::memory_order_relaxed)) {
        layer.mixer_busy.store(false, std::memory_order_release);   // replaced meanwhile
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    if (layer.raised_device != number) {
        layer.raised_device = number;
        raise_mixing_thread_priority();
    }
    time_device_call();
    const int64_t began = layer.rhythm.last_us;
    mix_output(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)));
    const int64_t took = monotonic_us() - began;
    if (took > layer.longest_mix_us.load(std::memory_order_relaxed)) {
        layer.longest_mix_us.store(took, std::memory_order_relaxed);
    }
    layer.mixer_busy.store(false, std::memory_order_release);
}

// Opens a device for the step, paused, its callbacks carrying `number`; 0 when it cannot be
// opened (SDL's reason in start_error). libpulse reads PULSE_LATENCY_MSEC when the stream is
// made (and only libpulse reads it).
SDL_AudioDeviceID open_device(int32_t step, uint32_t number, int32_t* granted_frames) {
    const BufferStep& b = BUFFER_STEPS[step];
    if (layer.steps_allowed) {
        char ms[16];
        std::snprintf(ms, sizeof ms, "%d", int(b.server_ms));
        setenv("PULSE_LATENCY_MSEC", ms, 1);
        std::memcpy(server_buffer_set, ms, sizeof ms);
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = SOUND_MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = Uint16(b.device_frames);
    want.callback = device_callback;
    want.userdata = reinterpret_cast<void*>(uintptr_t(number));
    // A device that cannot take so short a buffer says so through a larger one; the mixer
    // fills whatever length each callback asks for.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        std::snprintf(start_error, sizeof start_error, "%s", SDL_GetError());
        return 0;
    }
    *granted_frames = int32_t(have.samples);
    return device;
}

void close_old_device() {
    if (layer.old_device == 0) return;
    SDL_CloseAudioDevice(layer.old_device);
    layer.old_device = 0;
}

// Hands the mix to a new device at `step`. Where the old one may stay open beside it (a sound
// server takes any number of streams), the new one opens first and takes the mix over at its
// first callback while the old one goes on mixing until then: the old stream plays out what
// the server holds while the new one fills, so there is no break. A device that opens only
// once (SDL's dummy and disk drivers) is closed first, with a short break. Channels, units and
// the spectrum are the layer's and go on.
bool change_device(int32_t step) {
    close_old_device();
    const uint32_t number = layer.device_number + 1;
    int32_t frames = 0;
    SDL_AudioDeviceID device = open_device(step, number, &frames);
    if (device != 0) {
        if (layer.device != 0) {
            layer.old_device = layer.device;
            layer.old_device_close_us = monotonic_us() + OLD_DEVICE_PLAY_OUT_US;
        }
    } else {
        if (layer.device == 0) return false;   // the first opening: SDL said why
        SDL_CloseAudioDevice(layer.device);
        layer.device = 0;
        device = open_device(step, number, &frames);
        // Where the larger step cannot be had after all, the one that worked.
        if (device == 0 && step != layer.buffer_step) {
            device = open_device(layer.buffer_step, number, &frames);
            if (device != 0) step = layer.buffer_step;
        }
        if (device == 0) {
            layer.device_frames = 0;
            return false;
        }
    }
    layer.device = device;
    layer.device_number = number;
    layer.device_frames = frames;
    layer.buffer_step = step;
    layer.next_frames = frames;
    layer.next_server_ms = layer.steps_allowed ? BUFFER_STEPS[step].server_ms : 0;
    layer.next_device.store(number, std::memory_order_release);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void reset_mixer() {
    for (Channel& c : layer.channels) {
        c.change.store(0);
        c.started.store(0);
        c.ended.store(0);
        c.sample.store(nullptr);
        c.stream.store(nullptr);
        c.mixing = 0;
        c.mixing_sample = nullptr;
        c.mixing_stream = nullptr;
    }
    for (Unit& u : layer.units) {
        u.callback = nullptr;
        u.active.store(false);
    }
    layer.unit_count = 0;
    layer.unit_order.store(0);
    layer.unit_order_request = 0;
    layer.master_volume.store(255);
    layer.request.store(0);
    layer.acknowledged.store(0);
    layer.raised_device = 0;
    layer.mixing_device.store(0);
    layer.next_device.store(0);
    layer.mixer_busy.store(false);
    layer.rhythm = DeviceRhythm();
    layer.last_call_at_us.store(0);
    layer.calls.store(0);
    layer.late_calls.store(0);
    layer.dry_calls.store(0);
    layer.longest_call_gap_us.store(0);
    layer.longest_mix_us.store(0);
    layer.wants_larger.store(false);
    std::memset(layer.out_block, 0, sizeof layer.out_block);
    layer.out_taken = BLOCK_FRAMES;
    for (auto& h : layer.history) h.store(0.0f);
    layer.history_written.store(0);
}

int32_t store_sample(std::unique_ptr<Sample> sample) {
    for (int32_t i = 0; i < MAX_SAMPLES; ++i) {
        if (!layer.samples[i]) {
            layer.samples[i] = sample.release();
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

int32_t sound_mixer_type() { return MIXER_TYPE; }

bool sound_start(bool with_device) {
    if (layer.started) return true;
    start_error[0] = 0;
    mpg123_init();
    prepare_fft_tables();
    reset_mixer();
    layer.buffer_step = 0;
    if (with_device) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::snprintf(start_error, sizeof start_error, "%s", SDL_GetError());
            return false;
        }
        // A player's own PULSE_LATENCY_MSEC is left as it is, and so is the buffer then.
        const char* asked = std::getenv("PULSE_LATENCY_MSEC");
        layer.steps_allowed = !asked || std::strcmp(asked, server_buffer_set) == 0;
        if (!change_device(0)) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    layer.started = true;
    return true;
}

void sound_close() {
    if (!layer.started) return;
    if (layer.device) {
        close_old_device();
        SDL_CloseAudioDevice(layer.device);   // waits for a running callback to end
        layer.device = 0;
        layer.device_frames = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    layer.started = false;
    collect_retired(true);   // no device any more: nothing is left to wait for
    reset_mixer();
    for (Sample*& s : layer.samples) {
        delete s;
        s = nullptr;
    }
    for (Stream*& s : layer.streams) {
        if (s) delete_decoder(s->decoder);
        delete s;
        s = nullptr;
    }
}

bool sound_started() { return layer.started; }

const char* sound_start_error() { return start_error; }

void sound_mix_frames(int16_t* out, int32_t frames) {
    if (!out || frames <= 0) return;
    if (!layer.started || layer.device) {
        std::memset(out, 0, size_t(frames) * 2 * sizeof(int16_t));
        return;
    }
    mix_output(out, frames);
}

void sound_set_sample_master_volume(int32_t volume) {
    layer.master_volume.store(clamp_int(volume, 0, 255));
}

int32_t sound_load_sample(const char* path) {
    if (!layer.started || !path) return 0;
    collect_retired(false);
    mpg123_handle* decoder = new_decoder();
    if (!decoder) return 0;
    auto sample = std::make_unique<Sample>();
    if (mpg123_open(decoder, path) == MPG123_OK) {
        // One allocation of the stated length instead of a vector doubling as it decodes: a
        // sample set holds up to a hundred samples, and doubling left each up to half empty.
        const off_t stated = mpg123_length(decoder);
        if (stated > 0) sample->data.reserve(std::min(size_t(stated), MAX_SAMPLE_FRAMES + 8192));
        int16_t chunk[8192];
        for (;;) {
            size_t done = 0;
            int result = mpg123_read(decoder, reinterpret_cast<unsigned char*>(chunk),
                                     sizeof chunk, &done);
            sample->data.insert(sample->data.end(), chunk, chunk + done / sizeof(int16_t));
            if (sample->data.size() > MAX_SAMPLE_FRAMES) break;
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
            break;   // the end, or a damaged rest: keep what decoded
        }
        sample->rate = decoder_rate(decoder);
    }
    delete_decoder(decoder);
    if (sample->data.empty() || sample->rate <= 0) return 0;
    sample->data.shrink_to_fit();   // a stated length can be off, or missing
    return store_sample(std::move(sample));
}

int32_t sound_create_sample(const int16_t* data, int32_t count, int32_t rate) {
    if (!layer.started || !data || count <= 0 || rate < MIN_FREQUENCY || rate > MAX_SOURCE_RATE) {
        return 0;
    }
    auto sample = std::make_unique<Sample>();
    sample->data.assign(data, data + count);
    sample->rate = rate;
    return store_sample(std::move(sample));
}

int32_t sound_sample_length(int32_t handle) {
    Sample* s = sample_of(handle);
    return s ? int32_t(s->data.size()) : 0;
}

void sound_free_sample(int32_t handle) {
    Sample* s = sample_of(handle);
    if (!s) return;
    for (Channel& c : layer.channels) {
        if (c.sample.load(std::memory_order_relaxed) == s) stop_channel(c);
    }
    layer.samples[handle - 1] = nullptr;
    retire(s, nullptr);
}

int32_t sound_open_stream(const char* path) {
    if (!layer.started || !path) return 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < MAX_STREAMS && slot < 0; ++i) {
        if (!layer.streams[i]) slot = i;
    }
    if (slot < 0) return 0;
    collect_retired(false);
    auto stream = std::make_unique<Stream>();
    stream->decoder = new_decoder();
    if (!stream->decoder) return 0;
    if (mpg123_open(stream->decoder, path) != MPG123_OK) {
        delete_decoder(stream->decoder);
        return 0;
    }
    // The first samples are decoded here, on the main thread: it proves the file and lets
    // libmpg123 make its buffers before the mixer ever reads from it.
    if (!fill_stream(*stream, STREAM_PRIME) && stream->end == 0) {
        delete_decoder(stream->decoder);
        return 0;
    }
    stream->dead = false;
    stream->rate = decoder_rate(stream->decoder);
    if (stream->rate < MIN_FREQUENCY || stream->rate > MAX_SOURCE_RATE) {
        delete_decoder(stream->decoder);
        return 0;
    }
    read_id3v2_file(path, stream->tags);
    layer.streams[slot] = stream.release();
    return slot + 1;
}

// Stops every channel whose latest start is the stream.
void stop_stream_channels(const Stream* s) {
    for (Channel& c : layer.channels) {
        if (c.stream.load(std::memory_order_relaxed) == s) stop_channel(c);
    }
}

int32_t sound_play_stream_paused(int32_t handle) {
    Stream* s = stream_of(handle);
    if (!s) return -1;
    stop_stream_channels(s);   // one channel per stream
    int32_t index = find_free_channel();
    if (index < 0) return -1;
    s->owner.store(index, std::memory_order_relaxed);
    return start_channel(index, nullptr, s, s->rate, true);
}

void sound_stop_stream(int32_t handle) {
    if (Stream* s = stream_of(handle)) stop_stream_channels(s);
}

void sound_rewind_stream(int32_t handle) {
    Stream* s = stream_of(handle);
    if (s) s->rewind_requested.store(true);
}

void sound_close_stream(int32_t handle) {
    Stream* s = stream_of(handle);
    if (!s) return;
    stop_stream_channels(s);
    layer.streams[handle - 1] = nullptr;
    retire(nullptr, s);
}

bool sound_find_tag_frame(int32_t handle, const char* name, const uint8_t** data,
                          int32_t* length) {
    Stream* s = stream_of(handle);
    const TagFrame* frame = s ? find_tag_frame(s->tags, name) : nullptr;
    if (!frame) return false;
    if (data) *data = s->tags.content.data() + frame->offset;
    if (length) *length = frame->length;
    return true;
}

int32_t sound_play_sample(int32_t channel, int32_t handle) {
    Sample* s = sample_of(handle);
    if (!s) return -1;
    if (channel != SOUND_ANY_CHANNEL && (channel < 0 || channel >= SOUND_CHANNELS)) return -1;
    int32_t index = channel == SOUND_ANY_CHANNEL ? find_free_channel() : channel;
    if (index < 0) return -1;
    return start_channel(index, s, nullptr, s->rate, false);
}

void sound_set_volume(int32_t channel, int32_t volume) {
    if (Channel* c = channel_of(channel)) c->volume.store(clamp_int(volume, 0, 255));
}

void sound_set_frequency(int32_t channel, int32_t hz) {
    if (Channel* c = channel_of(channel)) {
        c->frequency.store(hz < MIN_FREQUENCY ? MIN_FREQUENCY : hz);
    }
}

void sound_set_loop_mode(int32_t channel, int32_t mode) {
    if (Channel* c = channel_of(channel)) c->loop_mode.store(mode);
}

void sound_set_paused(int32_t channel, bool paused) {
    if (Channel* c = channel_of(channel)) c->paused.store(paused);
}

bool sound_is_playing(int32_t channel) {
    Channel* c = channel_of(channel);
    return c && is_playing(*c);
}

int32_t sound_channel_sample(int32_t channel) {
    Channel* c = channel_of(channel);
    Sample* sample = c ? c->sample.load(std::memory_order_relaxed) : nullptr;
    if (!sample || !is_playing(*c)) return 0;
    for (int32_t i = 0; i < MAX_SAMPLES; ++i) {
        if (layer.samples[i] == sample) return i + 1;
    }
    return 0;
}

int32_t sound_effect_buffer_frames() { return BLOCK_FRAMES; }

int32_t sound_device_buffer_frames() { return layer.device_frames; }

SoundDeviceTiming sound_device_timing() {
    SoundDeviceTiming t;
    t.calls = layer.calls.load(std::memory_order_acquire);
    t.late_calls = layer.late_calls.load(std::memory_order_relaxed);
    t.dry_calls = layer.dry_calls.load(std::memory_order_relaxed);
    t.longest_gap_ms = double(layer.longest_call_gap_us.load(std::memory_order_relaxed)) / 1000.0;
    t.last_call_ms = double(layer.last_call_at_us.load(std::memory_order_relaxed)) / 1000.0;
    t.longest_mix_ms = double(layer.longest_mix_us.load(std::memory_order_relaxed)) / 1000.0;
    if (layer.device != 0) {
        t.buffer_step = layer.buffer_step;
        t.server_buffer_ms = layer.steps_allowed ? BUFFER_STEPS[layer.buffer_step].server_ms : 0;
    }
    return t;
}

void sound_keep_device() {
    if (!layer.started || layer.device == 0) return;
    if (layer.old_device != 0 && monotonic_us() >= layer.old_device_close_us) close_old_device();
    // The rhythm belongs to the device that mixes: not before the newest has taken over.
    if (layer.next_device.load(std::memory_order_acquire) != 0) return;
    if (!layer.wants_larger.load(std::memory_order_relaxed)) return;
    if (layer.buffer_step + 1 < BUFFER_STEP_COUNT) {
        const SoundDeviceTiming t = sound_device_timing();
        if (change_device(layer.buffer_step + 1)) {
            // For whoever wonders why the sound came later from here on.
            std::fprintf(stderr, "audio: %lld late and %lld too late callbacks (the longest %.1f ms apart, "
                         "the longest mix %.1f ms): the output buffer grows to step %d\n",
                         static_cast<long long>(t.late_calls), static_cast<long long>(t.dry_calls),
                         t.longest_gap_ms, t.longest_mix_ms, int(layer.buffer_step));
        }
    } else {
        layer.wants_larger.store(false, std::memory_order_relaxed);   // the cap: it stays
    }
}

bool sound_use_buffer_step(int32_t step) {
    if (!layer.started || layer.device == 0 || step < 0 || step >= BUFFER_STEP_COUNT) return false;
    return change_device(step);
}

const BufferStep BUFFER_STEPS[BUFFER_STEP_COUNT] = {{12, 256}, {16, 256}, {24, 256}, {40, 512}};

DeviceRhythm::DeviceRhythm(int32_t device_frames, int32_t server_ms, int32_t rate)
    : period_us(int64_t(device_frames) * 1000000 / rate),
      covered_us(int64_t(server_ms) * 1000 + int64_t(device_frames) * 1000000 / rate) {}

int64_t DeviceRhythm::note_call(int64_t now_us) {
    const int64_t gap = calls >= UNTIMED_CALLS ? now_us - last_us : 0;
    ++calls;
    last_us = now_us;
    if (gap > longest_gap_us) longest_gap_us = gap;
    if (period_us > 0 && gap > 2 * period_us) {
        ++late_calls;
        for (int32_t i = LATE_CALLS_FOR_LARGER - 1; i > 0; --i) recent_late_us[i] = recent_late_us[i - 1];
        recent_late_us[0] = now_us;
        const int64_t oldest = recent_late_us[LATE_CALLS_FOR_LARGER - 1];
        if (late_calls >= LATE_CALLS_FOR_LARGER && now_us - oldest <= LATE_CALL_WINDOW_US) {
            wants_larger = true;
        }
    }
    // covered_us is 0 where the server's buffer is the player's: only frequent late calls count.
    if (covered_us > period_us && gap > covered_us) {
        ++dry_calls;
        wants_larger = true;
    }
    return gap;
}

int32_t sound_create_unit(EffectCallback callback, int32_t priority, void* user_buffer) {
    if (!layer.started || !callback || layer.unit_count >= MAX_UNITS) return 0;
    int32_t index = layer.unit_count;
    Unit& u = layer.units[index];
    u.callback = callback;
    u.priority = priority;
    u.user = user_buffer;
    u.active.store(false);
    // The new order goes into the copy the mixer is not reading: the one published before the
    // current one, which the mixer has left once it passed a boundary after that publication.
    wait_for_boundary(layer.unit_order_request);
    const uint32_t published = layer.unit_order.load(std::memory_order_relaxed);
    const int32_t* old_order = layer.unit_orders[published >> 8];
    const uint32_t next = 1 - (published >> 8);
    int32_t* order = layer.unit_orders[next];
    // Insert after every unit of the same or lower priority.
    int32_t k = 0;
    for (; k < index && layer.units[old_order[k]].priority <= priority; ++k) order[k] = old_order[k];
    order[k] = index;
    for (; k < index; ++k) order[k + 1] = old_order[k];
    layer.unit_count = index + 1;
    layer.unit_order.store(next << 8 | uint32_t(index + 1), std::memory_order_release);
    layer.unit_order_request = request_boundary();
    return index + 1;
}

void sound_set_unit_active(int32_t unit, bool active) {
    if (!layer.started || unit < 1 || unit > layer.unit_count) return;
    layer.units[unit - 1].active.store(active);
}

const float* sound_spectrum() {
    if (!layer.started) {
        std::memset(spectrum_out, 0, sizeof spectrum_out);
        return spectrum_out;
    }
    // in:  the latest FFT_SIZE mono output samples, oldest first, in -1..1
    // out: |X(k)| for k = 0..511 under a Hann window, a full-scale sine giving about 1
    const uint32_t written = layer.history_written.load(std::memory_order_acquire);
    for (int32_t i = 0; i < FFT_SIZE; ++i) {
        float v = layer.history[(written + uint32_t(i)) % FFT_SIZE].load(std::memory_order_relaxed);
        int32_t r = fft_reversed[i];
        fft_re[r] = v * fft_window[i];
        fft_im[r] = 0.0f;
    }
    for (int32_t size = 2; size <= FFT_SIZE; size <<= 1) {
        const int32_t half = size / 2;
        const int32_t stride = FFT_SIZE / size;
        for (int32_t start = 0; start < FFT_SIZE; start += size) {
            for (int32_t j = 0; j < half; ++j) {
                float wr = fft_cos[j * stride];
                float wi = fft_sin[j * stride];
                int32_t a = start + j;
                int32_t b = a + half;
                float tr = fft_re[b] * wr - fft_im[b] * wi;
                float ti = fft_re[b] * wi + fft_im[b] * wr;
                fft_re[b] = fft_re[a] - tr;
                fft_im[b] = fft_im[a] - ti;
                fft_re[a] += tr;
                fft_im[a] += ti;
            }
        }
    }
    const float scale = 4.0f / FFT_SIZE;   // 2/N for one side, 2 for the window's mean of 1/2
    for (int32_t k = 0; k < SPECTRUM_BINS; ++k) {
        float m = std::sqrt(fft_re[k] * fft_re[k] + fft_im[k] * fft_im[k]) * scale;
        spectrum_out[k] = m > 1.0f ? 1.0f : m;
    }
    return spectrum_out;
}
