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
#include "bench.h"

namespace {

constexpr int CLICKS = 120;
constexpr int32_t CLICK_FRAMES = 2205;           // 50 ms
constexpr int32_t RECORD_CHUNK = 64;             // frames per read from the recorder
constexpr double TONE_SECONDS = 20.0;
constexpr double BREAK_MS = 2.0;                 // a break a listener may notice

struct LatencyResult {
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
    // A steady tone played for TONE_SECONDS: breaks in the recording (runs of exact zeros).
    double tone_seconds = 0.0;
    double longest_break_ms = 0.0;
    int32_t breaks = 0;                          // longer than BREAK_MS
    int64_t late_calls = 0;                      // device callbacks a whole period late
    double longest_call_gap_ms = 0.0;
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

// "Buffer Latency: 2902 usec" and "Sink Latency: 1060 usec" of the one stream playing.
void read_server_latency(LatencyResult& r) {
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

// In the child: the sound layer on the server, clicks timed through the recorder.
LatencyResult measure(const std::string& dir) {
    LatencyResult r;
    sound_close();   // the benchmark's device-less layer; this process only measures
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    if (!sound_start(true)) {
        std::fprintf(stderr, "  no device: %s\n", sound_start_error());
        return r;
    }
    r.block_frames = sound_effect_buffer_frames();
    r.device_frames = sound_device_buffer_frames();
    std::vector<int16_t> click(CLICK_FRAMES);
    for (int32_t i = 0; i < CLICK_FRAMES; ++i) click[size_t(i)] = int16_t((i / 20) % 2 ? 12000 : -12000);
    const int32_t sample = sound_create_sample(click.data(), CLICK_FRAMES, SOUND_MIX_RATE);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return r;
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
    const int in = pipe_fds[0];
    int16_t chunk[2 * RECORD_CHUNK];
    // Reads one chunk; the time its last frame arrived.
    auto read_chunk = [&](int32_t& frames) {
        const ssize_t got = read(in, chunk, sizeof chunk);
        frames = got > 0 ? int32_t(got / 4) : 0;
        return now_seconds();
    };
    // Let the recorder settle and drain what it holds.
    const double settle_until = now_seconds() + 1.0;
    int32_t frames = 0;
    while (now_seconds() < settle_until) read_chunk(frames);

    std::vector<double> latencies;
    std::vector<double> to_mixer;
    std::vector<double> after_mixer;
    uint32_t seed = 2024u;
    for (int k = 0; k < CLICKS; ++k) {
        // Silence long enough for the click to have passed, then a random wait within one
        // device period or more, so the start falls anywhere in the device's rhythm.
        seed = seed * 1664525u + 1013904223u;
        const double quiet_until = now_seconds() + 0.08 + double(seed >> 8) / double(1u << 24) * 0.03;
        while (now_seconds() < quiet_until) read_chunk(frames);
        const double started = now_seconds();
        sound_play_sample(SOUND_ANY_CHANNEL, sample);
        double heard = -1.0;
        double mixed = -1.0;   // the first device callback that began after the start
        while (heard < 0.0 && now_seconds() < started + 1.0) {
            const double arrived = read_chunk(frames);
            const double call = sound_device_timing().last_call_ms / 1000.0;
            if (mixed < 0.0 && call >= started) mixed = call;
            for (int32_t f = 0; f < frames; ++f) {
                if (chunk[2 * f] != 0 || chunk[2 * f + 1] != 0) {
                    heard = arrived - double(frames - f) / SOUND_MIX_RATE;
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
    // Asked after the clicks: the server answers on the same thread that passes the stream's
    // data, so a question during the clicks would make one of them late.
    read_server_latency(r);
    // A steady tone (a square wave never at zero, looped back and forth) for a while: every
    // run of exact zeros in the recording is a break where the stream ran dry.
    std::vector<int16_t> steady(static_cast<size_t>(SOUND_MIX_RATE));
    for (size_t i = 0; i < steady.size(); ++i) steady[i] = int16_t((i / 50) % 2 ? 6000 : -6000);
    const int32_t tone = sound_create_sample(steady.data(), int32_t(steady.size()), SOUND_MIX_RATE);
    const SoundDeviceTiming timing_before = sound_device_timing();
    const int32_t tone_channel = sound_play_sample(SOUND_ANY_CHANNEL, tone);
    sound_set_loop_mode(tone_channel, LOOP_BACK_AND_FORTH);
    bool sounding = false;
    int32_t zeros = 0;
    const double tone_until = now_seconds() + TONE_SECONDS + 0.5;
    const double listen_from = now_seconds() + 0.5;   // the start of the tone is not a break
    while (now_seconds() < tone_until) {
        const double arrived = read_chunk(frames);
        if (arrived < listen_from) continue;
        r.tone_seconds += double(frames) / SOUND_MIX_RATE;
        for (int32_t f = 0; f < frames; ++f) {
            if (chunk[2 * f] != 0 || chunk[2 * f + 1] != 0) {
                const double ms = 1000.0 * zeros / SOUND_MIX_RATE;
                if (sounding && ms > r.longest_break_ms) r.longest_break_ms = ms;
                if (sounding && ms > BREAK_MS) ++r.breaks;
                sounding = true;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
    }
    const SoundDeviceTiming timing = sound_device_timing();
    r.late_calls = timing.late_calls - timing_before.late_calls;
    r.longest_call_gap_ms = timing.longest_gap_ms;
    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    close(in);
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
    return r;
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
    if (!up || r.clicks == 0) {
        std::printf("  the server or the game's stream did not come up: no figures\n");
        return;
    }
    const double server_ms = r.server_buffer_ms + r.server_sink_ms;
    const double device_ms = 1000.0 * r.device_frames / SOUND_MIX_RATE;
    std::printf("  mixing block                 %5d frames (%.1f ms), one effect-unit call\n", r.block_frames,
                1000.0 * r.block_frames / SOUND_MIX_RATE);
    std::printf("  device buffer                %5d frames (%.1f ms)\n", r.device_frames, device_ms);
    std::printf("  server, the game's stream    %5.1f ms buffered + %.1f ms in the sink\n", r.server_buffer_ms,
                r.server_sink_ms);
    std::printf("  step to sink, %d clicks      median %.1f, 95 %% within %.1f, worst %.1f ms   (target <= 20 ms)   %s\n",
                r.clicks, r.median_ms, r.p95_ms, r.worst_ms, r.worst_ms <= 20.0 ? "met" : "OVER");
    std::printf("  (measured through the recorder, whose own delay of about a millisecond is included)\n");
    std::printf("    of which: step to the mixing callback worst %.1f ms; callback to sink median %.1f, worst %.1f ms\n",
                r.to_mixer_worst_ms, r.after_mixer_median_ms, r.after_mixer_worst_ms);
    std::printf("  a steady tone for %.0f s: %d breaks over %.0f ms, the longest %.1f ms   %s\n", r.tone_seconds,
                r.breaks, BREAK_MS, r.longest_break_ms, r.breaks == 0 ? "met" : "OVER");
    std::printf("  device callbacks a whole period late: %lld; longest time between two: %.1f ms\n",
                static_cast<long long>(r.late_calls), r.longest_call_gap_ms);
    bench_figure("sound_block_frames", r.block_frames, "frames");
    bench_figure("sound_device_buffer_frames", r.device_frames, "frames");
    bench_figure("sound_server_latency", server_ms, "ms");
    bench_figure("sound_step_to_sink_worst", r.worst_ms, "ms", 20.0, Goal::AT_MOST);
    bench_figure("sound_step_to_sink_median", r.median_ms, "ms");
    bench_figure("sound_longest_break", r.longest_break_ms, "ms", BREAK_MS, Goal::AT_MOST);
    bench_figure("sound_late_device_calls", double(r.late_calls), "calls");
}
