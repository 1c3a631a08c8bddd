// SPDX-License-Identifier: GPL-3.0-or-later
// bench/audio_latency.cpp: how late a sound is. A PulseAudio daemon of the benchmark's own
// with a null sink; the sound layer plays through it with SDL's PulseAudio output, and parec
// records the sink's monitor. A click is started the way a game step starts a sound, at a
// random moment against the device's rhythm, and timed until its first frame comes out of the
// recorder: the step-to-sink latency, with the recorder's own small delay on top. Runs in a
// child process (before any window exists), so the benchmark's own device-less sound layer
// stays as it was.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_layer.h"
#include "audio/sound_local.h"
#include "bench.h"

namespace {

constexpr int CLICKS = 120;                      // at the first buffer step
constexpr int CLICKS_LARGER = 60;                // at each larger one
constexpr int32_t CLICK_FRAMES = 2205;           // 50 ms
constexpr int32_t RECORD_CHUNK = 64;             // frames per read from the recorder
constexpr double TONE_SECONDS = 20.0;
constexpr double TONE_SECONDS_LARGER = 10.0;
constexpr double BREAK_MS = 2.0;                 // a break a listener may notice
constexpr int32_t MAX_NOTED = 8;                 // breaks and late calls noted by their time

// One buffer step of the sound layer, measured.
struct StepResult {
    int32_t step = 0;
    int32_t server_asked_ms = 0;                 // what the layer asked the server to hold
    int32_t block_frames = 0;
    int32_t device_frames = 0;
    double server_buffer_ms = -1.0;              // what the server reports for the stream
    double server_sink_ms = -1.0;
    double median_ms = 0.0;
    double p95_ms = 0.0;
    double worst_ms = 0.0;
    int32_t clicks = 0;
    // The same clicks split at the device callback that mixed them: waiting for the mixer,
    // then from the mixer through the server to the recorder.
    double to_mixer_worst_ms = 0.0;
    double after_mixer_median_ms = 0.0;
    double after_mixer_worst_ms = 0.0;
    // A steady tone: breaks in the recording (runs of exact zeros), and the device callbacks
    // that came late meanwhile; the first few of each by their time into the tone, so a break
    // can be set beside what the mixing thread did then.
    double tone_seconds = 0.0;
    double longest_break_ms = 0.0;
    int32_t breaks = 0;                          // longer than BREAK_MS
    int64_t late_calls = 0;                      // device callbacks a whole period late
    int64_t dry_calls = 0;                       // callbacks after the server had run dry
    double longest_call_gap_ms = 0.0;
    int32_t noted_breaks = 0;
    double break_at_s[MAX_NOTED] = {};
    double break_ms[MAX_NOTED] = {};
    int32_t noted_late = 0;
    double late_at_s[MAX_NOTED] = {};
};

struct LatencyResult {
    int32_t steps = 0;
    StepResult step[BUFFER_STEP_COUNT];
    StepResult changes;                          // the tone while the buffer grows step by step
};

// Sets environment variables for the section's children and puts the old values back after.
struct EnvironmentChange {
    std::vector<std::pair<std::string, std::string>> kept;
    std::vector<std::string> unset_after;
    void set(const char* name, const std::string& value) {
        if (const char* old = std::getenv(name)) {
            kept.emplace_back(name, old);
        } else {
            unset_after.emplace_back(name);
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentChange() {
        for (const auto& k : kept) setenv(k.first.c_str(), k.second.c_str(), 1);
        for (const auto& u : unset_after) unsetenv(u.c_str());
    }
};

bool have_program(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& words, int out_fd, const char* log_path) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    const int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) dup2(log, STDERR_FILENO);
    if (out_fd < 0 && log >= 0) dup2(log, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// "Buffer Latency: 2902 usec" and "Sink Latency: 1060 usec" of the one stream playing (the
// newest, should an old device still play out).
void read_server_latency(StepResult& r) {
    FILE* p = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (!p) return;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        double usec = 0.0;
        if (std::sscanf(line, " Buffer Latency: %lf usec", &usec) == 1) r.server_buffer_ms = usec / 1000.0;
        if (std::sscanf(line, " Sink Latency: %lf usec", &usec) == 1) r.server_sink_ms = usec / 1000.0;
    }
    pclose(p);
}

// The recorder's output, read in small chunks.
struct Recorder {
    int in = -1;
    int16_t chunk[2 * RECORD_CHUNK];
    int32_t frames = 0;
    // Reads one chunk; the time its last frame arrived.
    double read_chunk() {
        const ssize_t got = read(in, chunk, sizeof chunk);
        frames = got > 0 ? int32_t(got / 4) : 0;
        return now_seconds();
    }
    void drain(double seconds) {
        const double until = now_seconds() + seconds;
        while (now_seconds() < until) read_chunk();
    }
};

void time_clicks(Recorder& rec, int32_t sample, int count, StepResult& r) {
    std::vector<double> latencies;
    std::vector<double> to_mixer;
    std::vector<double> after_mixer;
    uint32_t seed = 2024u;
    for (int k = 0; k < count; ++k) {
        // Silence long enough for the click to have passed, then a random wait within one
        // device period or more, so the start falls anywhere in the device's rhythm.
        seed = seed * 1664525u + 1013904223u;
        rec.drain(0.08 + double(seed >> 8) / double(1u << 24) * 0.03);
        const double started = now_seconds();
        sound_play_sample(SOUND_ANY_CHANNEL, sample);
        double heard = -1.0;
        double mixed = -1.0;   // the first device callback that began after the start
        while (heard < 0.0 && now_seconds() < started + 1.0) {
            const double arrived = rec.read_chunk();
            const double call = sound_device_timing().last_call_ms / 1000.0;
            if (mixed < 0.0 && call >= started) mixed = call;
            for (int32_t f = 0; f < rec.frames; ++f) {
                if (rec.chunk[2 * f] != 0 || rec.chunk[2 * f + 1] != 0) {
                    heard = arrived - double(rec.frames - f) / SOUND_MIX_RATE;
                    break;
                }
            }
        }
        if (heard >= 0.0) latencies.push_back(1000.0 * (heard - started));
        if (heard >= 0.0 && mixed >= 0.0) {
            to_mixer.push_back(1000.0 * (mixed - started));
            after_mixer.push_back(1000.0 * (heard - mixed));
        }
    }
    r.clicks = int32_t(latencies.size());
    if (!latencies.empty()) {
        r.worst_ms = *std::max_element(latencies.begin(), latencies.end());
        std::vector<double> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        r.p95_ms = sorted[sorted.size() * 95 / 100];
        r.median_ms = median_of(latencies);
    }
    if (!to_mixer.empty()) {
        r.to_mixer_worst_ms = *std::max_element(to_mixer.begin(), to_mixer.end());
        r.after_mixer_worst_ms = *std::max_element(after_mixer.begin(), after_mixer.end());
        r.after_mixer_median_ms = median_of(after_mixer);
    }
}

// A steady tone (a square wave never at zero, looped back and forth): every run of exact zeros
// in the recording is a break where the stream ran dry.
// With change_steps, the buffer grows a step at 1.5, 2.5 and 3.5 s into the tone, as the layer
// grows it on a busy machine: the breaks then say what a change costs.
void listen_to_tone(Recorder& rec, int32_t tone, double seconds, StepResult& r, bool change_steps = false) {
    const SoundDeviceTiming timing_before = sound_device_timing();
    const int32_t tone_channel = sound_play_sample(SOUND_ANY_CHANNEL, tone);
    sound_set_loop_mode(tone_channel, LOOP_BACK_AND_FORTH);
    bool sounding = false;
    int32_t zeros = 0;
    const double tone_from = now_seconds();
    const double tone_until = tone_from + seconds + 0.5;
    const double listen_from = tone_from + 0.5;   // the start of the tone is not a break
    int64_t late_seen = timing_before.late_calls;
    int32_t next_step = 1;
    while (now_seconds() < tone_until) {
        const double arrived = rec.read_chunk();
        if (change_steps && next_step < BUFFER_STEP_COUNT && arrived - tone_from >= 0.5 + next_step) {
            sound_use_buffer_step(next_step++);
        }
        const int64_t late = sound_device_timing().late_calls;
        if (late != late_seen && r.noted_late < MAX_NOTED) r.late_at_s[r.noted_late++] = arrived - tone_from;
        late_seen = late;
        if (arrived < listen_from) continue;
        r.tone_seconds += double(rec.frames) / SOUND_MIX_RATE;
        for (int32_t f = 0; f < rec.frames; ++f) {
            if (rec.chunk[2 * f] != 0 || rec.chunk[2 * f + 1] != 0) {
                const double ms = 1000.0 * zeros / SOUND_MIX_RATE;
                if (sounding && ms > r.longest_break_ms) r.longest_break_ms = ms;
                if (sounding && ms > BREAK_MS) {
                    ++r.breaks;
                    if (r.noted_breaks < MAX_NOTED) {
                        r.break_at_s[r.noted_breaks] = arrived - tone_from - ms / 1000.0;
                        r.break_ms[r.noted_breaks++] = ms;
                    }
                }
                sounding = true;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
    }
    sound_set_volume(tone_channel, 0);
    sound_set_loop_mode(tone_channel, LOOP_OFF);
    const SoundDeviceTiming timing = sound_device_timing();
    r.late_calls = timing.late_calls - timing_before.late_calls;
    r.dry_calls = timing.dry_calls - timing_before.dry_calls;
    r.longest_call_gap_ms = timing.longest_gap_ms;
}

// In the child: the sound layer on the server, at each of its buffer steps from the shortest:
// clicks timed through the recorder, then the steady tone.
LatencyResult measure(const std::string& dir) {
    LatencyResult result;
    sound_close();   // the benchmark's device-less layer; this process only measures
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    if (!sound_start(true)) {
        std::fprintf(stderr, "  no device: %s\n", sound_start_error());
        return result;
    }
    std::vector<int16_t> click(CLICK_FRAMES);
    for (int32_t i = 0; i < CLICK_FRAMES; ++i) click[size_t(i)] = int16_t((i / 20) % 2 ? 12000 : -12000);
    const int32_t sample = sound_create_sample(click.data(), CLICK_FRAMES, SOUND_MIX_RATE);
    std::vector<int16_t> steady(static_cast<size_t>(SOUND_MIX_RATE));
    for (size_t i = 0; i < steady.size(); ++i) steady[i] = int16_t((i / 50) % 2 ? 6000 : -6000);
    const int32_t tone = sound_create_sample(steady.data(), int32_t(steady.size()), SOUND_MIX_RATE);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return result;
    // The recorder and this thread run in real time where allowed, so their own delays stay
    // out of the figure as far as they can.
    sched_param param{};
    param.sched_priority = 2;
    const bool real_time = sched_setscheduler(0, SCHED_RR, &param) == 0;
    std::vector<std::string> record = {"parec", "-d", "k3sink.monitor", "--raw", "--format=s16le",
                                       "--rate=44100", "--channels=2", "--latency-msec=1"};
    if (real_time) record.insert(record.begin(), {"chrt", "-r", "2"});
    const pid_t recorder = spawn(record, pipe_fds[1], (dir + "/parec.log").c_str());
    close(pipe_fds[1]);
    Recorder rec;
    rec.in = pipe_fds[0];
    rec.drain(1.0);   // let the recorder settle and drain what it holds

    for (int32_t step = 0; step < BUFFER_STEP_COUNT; ++step) {
        if (step > 0) {
            if (!sound_use_buffer_step(step)) break;
            rec.drain(1.0);   // the old device plays out, the new one settles
        }
        StepResult& r = result.step[step];
        r.step = step;
        r.server_asked_ms = sound_device_timing().server_buffer_ms;
        r.block_frames = sound_effect_buffer_frames();
        r.device_frames = sound_device_buffer_frames();
        time_clicks(rec, sample, step == 0 ? CLICKS : CLICKS_LARGER, r);
        // Asked after the clicks: the server answers on the same thread that passes the
        // stream's data, so a question during the clicks would make one of them late.
        read_server_latency(r);
        listen_to_tone(rec, tone, step == 0 ? TONE_SECONDS : TONE_SECONDS_LARGER, r);
        result.steps = step + 1;
        rec.drain(0.3);
    }
    if (result.steps == BUFFER_STEP_COUNT && sound_use_buffer_step(0)) {
        rec.drain(1.0);
        listen_to_tone(rec, tone, 5.0, result.changes, true);
    }
    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    close(rec.in);
    return result;
}

void report_step(const StepResult& r) {
    const double device_ms = 1000.0 * r.device_frames / SOUND_MIX_RATE;
    std::printf("  buffer step %d: %d ms asked of the server, device buffer %d frames (%.1f ms)\n", r.step,
                r.server_asked_ms, r.device_frames, device_ms);
    std::printf("    server, the game's stream  %5.1f ms buffered + %.1f ms in the sink\n", r.server_buffer_ms,
                r.server_sink_ms);
    std::printf("    step to sink, %d clicks    median %.1f, 95 %% within %.1f, worst %.1f ms   (target <= 20 ms)   %s\n",
                r.clicks, r.median_ms, r.p95_ms, r.worst_ms, r.worst_ms <= 20.0 ? "met" : "OVER");
    std::printf("      of which: step to the mixing callback worst %.1f ms; callback to sink median %.1f, worst %.1f ms\n",
                r.to_mixer_worst_ms, r.after_mixer_median_ms, r.after_mixer_worst_ms);
    std::printf("    a steady tone for %.0f s: %d breaks over %.0f ms, the longest %.1f ms   %s\n", r.tone_seconds,
                r.breaks, BREAK_MS, r.longest_break_ms, r.breaks == 0 ? "met" : "OVER");
    std::printf("    device callbacks a whole period late: %lld, after the server ran dry: %lld; longest time between two: %.1f ms\n",
                static_cast<long long>(r.late_calls), static_cast<long long>(r.dry_calls), r.longest_call_gap_ms);
    if (r.noted_breaks > 0) {
        std::printf("    breaks (s into the tone, ms):");
        for (int32_t i = 0; i < r.noted_breaks; ++i) std::printf(" %.3f (%.1f)", r.break_at_s[i], r.break_ms[i]);
        std::printf("\n");
    }
    if (r.noted_late > 0) {
        std::printf("    late callbacks seen by (s into the tone):");
        for (int32_t i = 0; i < r.noted_late; ++i) std::printf(" %.3f", r.late_at_s[i]);
        std::printf("\n");
    }
}

}  // namespace

void bench_audio_latency(const BenchOptions&) {
    std::printf("\n== Sound latency (a private PulseAudio server with a null sink) ==\n");
    if (!have_program("pulseaudio") || !have_program("parec") || !have_program("pactl")) {
        std::printf("  pulseaudio, pactl or parec missing (scripts/install-deps.sh installs them): skipped\n");
        return;
    }
    char dir_template[] = "/tmp/k3-latency-XXXXXX";
    const char* made = mkdtemp(dir_template);
    if (!made) return;
    const std::string dir = made;
    const std::string runtime = dir + "/runtime";
    mkdir(runtime.c_str(), 0700);
    mkdir((dir + "/home").c_str(), 0700);
    EnvironmentChange environment;
    environment.set("XDG_RUNTIME_DIR", runtime);
    environment.set("PULSE_RUNTIME_PATH", runtime);
    environment.set("PULSE_STATE_PATH", dir);
    environment.set("HOME", dir + "/home");
    const std::string socket = runtime + "/native";
    environment.set("PULSE_SERVER", "unix:" + socket);
    // A desktop's server runs its threads in real time (through rtkit); where allowed, so does
    // this one, as the real-server test's does.
    std::vector<std::string> daemon = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                       "--disallow-exit", "--use-pid-file=no",
                                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                                       "--load=module-null-sink sink_name=k3sink rate=44100 channels=2"};
    const bool real_time = std::system("chrt -r 10 true >/dev/null 2>&1") == 0;
    if (real_time) daemon.insert(daemon.begin(), {"chrt", "-r", "10"});
    const pid_t server = spawn(daemon, -1, (dir + "/daemon.log").c_str());
    bool up = false;
    for (int i = 0; i < 50 && !up; ++i) {
        up = std::system("pactl info >/dev/null 2>&1") == 0;
        if (!up) usleep(100000);
    }
    std::system("pactl set-default-sink k3sink >/dev/null 2>&1");
    // The daemon sets its main thread back to an ordinary priority, and that thread passes every
    // block and request for data between the game and the sink: on a loaded machine it stalls
    // for tens of milliseconds and the stream runs dry whatever the game does. As in the
    // real-server test, the server as a whole runs in real time.
    if (up && real_time) std::system(("chrt -r -p 10 " + std::to_string(server) + " >/dev/null 2>&1").c_str());

    LatencyResult r;
    int result_pipe[2];
    if (up && pipe(result_pipe) == 0) {
        const pid_t child = fork();
        if (child == 0) {
            close(result_pipe[0]);
            const LatencyResult measured = measure(dir);
            (void)!write(result_pipe[1], &measured, sizeof measured);
            _exit(0);
        }
        close(result_pipe[1]);
        if (read(result_pipe[0], &r, sizeof r) != ssize_t(sizeof r)) r = LatencyResult{};
        close(result_pipe[0]);
        waitpid(child, nullptr, 0);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::system(("rm -rf " + dir).c_str());
    if (!up || r.steps == 0 || r.step[0].clicks == 0) {
        std::printf("  the server or the game's stream did not come up: no figures\n");
        return;
    }
    const StepResult& first = r.step[0];
    std::printf("  mixing block                 %5d frames (%.1f ms), one effect-unit call\n", first.block_frames,
                1000.0 * first.block_frames / SOUND_MIX_RATE);
    std::printf("  the layer starts at step 0 and grows the buffer a step when the server runs dry or\n"
                "  callbacks come late again and again; each step measured here:\n");
    std::printf("  (step to sink is measured through the recorder, whose own delay of about a millisecond is included)\n");
    for (int32_t i = 0; i < r.steps; ++i) report_step(r.step[i]);
    const StepResult& c = r.changes;
    std::printf("  the buffer grown from step 0 to %d while a steady tone plays: %d breaks over %.0f ms in %.0f s, the longest %.1f ms   %s\n",
                BUFFER_STEP_COUNT - 1, c.breaks, BREAK_MS, c.tone_seconds, c.longest_break_ms,
                c.breaks == 0 ? "met" : "OVER");
    for (int32_t i = 0; i < c.noted_breaks; ++i) std::printf("    break at %.3f s (%.1f ms)\n", c.break_at_s[i], c.break_ms[i]);
    bench_figure("sound_block_frames", first.block_frames, "frames");
    bench_figure("sound_device_buffer_frames", first.device_frames, "frames");
    bench_figure("sound_server_latency", first.server_buffer_ms + first.server_sink_ms, "ms");
    bench_figure("sound_step_to_sink_worst", first.worst_ms, "ms", 20.0, Goal::AT_MOST);
    bench_figure("sound_step_to_sink_median", first.median_ms, "ms");
    bench_figure("sound_longest_break", first.longest_break_ms, "ms", BREAK_MS, Goal::AT_MOST);
    bench_figure("sound_late_device_calls", double(first.late_calls), "calls");
    bench_figure("sound_break_at_buffer_change", c.longest_break_ms, "ms", BREAK_MS, Goal::AT_MOST);
    // The larger steps, where the layer goes on a machine that cannot hold the first.
    for (int32_t i = 1; i < r.steps; ++i) {
        const StepResult& s = r.step[i];
        const std::string step = "/step" + std::to_string(i);
        bench_figure("sound_server_latency" + step, s.server_buffer_ms + s.server_sink_ms, "ms");
        bench_figure("sound_step_to_sink_worst" + step, s.worst_ms, "ms");
        bench_figure("sound_longest_break" + step, s.longest_break_ms, "ms", BREAK_MS, Goal::AT_MOST);
    }
}
