// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/replay_core.cpp: the recorder and the player of the game core's inputs. The core's
// draws from the shared generator depend on how many pictures the renderers drew before them,
// so the recorder keeps the generator's distance at each display call in which the core drew;
// display calls whose end times no rule can tell apart are merged. Nothing is allocated and
// nothing written while a game runs: the stream goes into a fixed buffer, the file is made at
// the game's end.
#include "shell/replay_core.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "audio/game_audio.h"
#include "base/display_modes.h"
#include "base/random.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/game_display.h"

ReplayMode replay_mode = REPLAY_OFF;
void (*recorded_game_sink)(const std::string& file) = nullptr;

namespace {

template <typename T>
void mix(uint64_t& h, const T& value) {
    h = fnv1a64(&value, sizeof value, h);
}

uint8_t pack_flags() {
    uint8_t f = 0;
    for (int32_t a = 0; a < ACTION_COUNT; ++a)
        if (action_flags[a]) f |= static_cast<uint8_t>(1u << a);
    return f;
}

void unpack_flags(uint8_t f) {
    for (int32_t a = 0; a < ACTION_COUNT; ++a) action_flags[a] = (f >> a) & 1u;
}

uint8_t encoded_state() {
    if (screen_state == SCREEN_PLAYING) return STREAM_PLAYING;
    if (screen_state == SCREEN_PAUSED) return STREAM_PAUSED;
    return STREAM_LEFT;
}

// ---- the recorder -----------------------------------------------------------------------------
uint8_t rec_stream[REPLAY_MAX_STREAM];   // reserved once; a game writes only the part it uses
size_t rec_bytes = 0;
uint8_t rec_hashes[REPLAY_MAX_HASHES * REPLAY_HASH_BYTES];
ReplayHeader rec_header;
bool rec_active = false;       // a game is being recorded
bool rec_broken = false;       // it outgrew the buffer: no file for this game
bool rec_in_call = false;
bool rec_left = false;         // the game left the game screen
uint32_t rec_core_state = 0;   // the generator after the core's latest draw
uint32_t rec_steps = 0;        // steps of the calls before the current one
uint32_t rec_hashed_level = 0;
uint8_t rec_state_after = STREAM_PLAYING;
ReplayCall rec_pending;        // the record being merged, not yet encoded
bool rec_pending_open = false;
uint64_t rec_pending_view = 0;
bool rec_pending_sealed = false;   // its first call's Drop + Special check read that call's time
ReplayCall rec_current;        // the display call under way
uint8_t rec_entry_flags = 0;
uint8_t rec_entry_state = 0;
uint32_t rec_entry_random = 0;
uint8_t rec_chord_request = 0;
uint32_t rec_chord_special = 0;
uint32_t rec_chord_drop = 0;
bool rec_chord_changed = false;

void add_hash(uint8_t* table, uint32_t index, uint32_t step, uint64_t hash) {
    std::memcpy(table + REPLAY_HASH_BYTES * index, &step, 4);
    std::memcpy(table + REPLAY_HASH_BYTES * index + 4, &hash, 8);
}

void record_hash(uint32_t step) {
    if (rec_header.hash_count >= REPLAY_MAX_HASHES) {
        rec_broken = true;
        return;
    }
    add_hash(rec_hashes, rec_header.hash_count++, step, game_state_hash());
}

void flush_pending() {
    if (!rec_pending_open) return;
    rec_pending_open = false;
    if (rec_broken) return;
    const size_t n = encode_replay_call(rec_pending, rec_stream + rec_bytes, REPLAY_MAX_STREAM - rec_bytes);
    if (n == 0) {
        rec_broken = true;
        return;
    }
    rec_bytes += n;
    ++rec_header.record_count;
    rec_header.total_steps += rec_pending.steps;
}

void finish_recording() {
    flush_pending();
    rec_active = false;
    if (rec_broken) {
        // The game outgrew the buffer: an empty image tells the store to keep no stale file.
        if (recorded_game_sink) recorded_game_sink(std::string());
        return;
    }
    rec_header.stream_bytes = static_cast<uint32_t>(rec_bytes);
    rec_header.final_score = score;
    rec_header.final_lines = lines_total;
    rec_header.final_level = level;
    const std::string file = build_replay_file(rec_header, rec_hashes, rec_stream);
    if (recorded_game_sink) recorded_game_sink(file);
}

void recorder_game_started(uint32_t random_before_deal) {
    rec_header = ReplayHeader{};
    rec_header.format_version = REPLAY_FORMAT_VERSION;
    rec_header.rules_identity = rules_identity();
    rec_header.rules_version = RULES_VERSION;
    rec_header.level_count = level_count;
    rec_header.music_choice = music_choice;
    rec_header.piller = piller_mode ? 1 : 0;
    rec_header.start_random = random_before_deal;
    rec_header.start_poll_steps = joy_poll_steps % 36u;
    rec_bytes = 0;
    rec_active = true;
    rec_broken = false;
    rec_in_call = false;
    rec_left = false;
    rec_core_state = random_state;
    rec_steps = 0;
    rec_hashed_level = level;
    rec_state_after = STREAM_PLAYING;
    rec_pending_open = false;
    // A counter the frame driver never let reach 36; the player starts from the same value.
    joy_poll_steps = rec_header.start_poll_steps;
}

void recorder_game_ended() {
    if (!rec_active || rec_left) return;
    rec_left = true;
    rec_header.final_hash = game_state_hash();
    if (rec_in_call) return;   // the call's end finishes the recording
    // Quit from the pause menu by a key, between two display calls: a record of its own.
    flush_pending();
    rec_pending = ReplayCall{};
    rec_pending.mask = CALL_STATE;
    rec_pending.state = STREAM_LEFT;
    rec_pending_open = true;
    finish_recording();
}

// ---- the player -------------------------------------------------------------------------------
const ReplayData* play_data = nullptr;
size_t play_pos = 0;
uint32_t play_core_state = 0;
uint32_t play_steps = 0;
uint32_t play_hash_index = 0;
uint32_t play_hashes_matched = 0;
uint32_t play_hashed_level = 0;
uint32_t play_poll_index = 0;
bool play_left = false;
int32_t play_screen = SCREEN_PLAYING;   // where the replayed game stood after its last call
ReplayCall play_call;
// The record under way. A watched replay runs a record in pieces, following the watcher's
// clock, wherever a display call could have ended: no rule tells those end times apart.
bool play_open = false;
uint32_t play_done = 0;         // its steps already run
uint32_t play_end_time = 0;     // the screen time at its end
uint32_t play_piece_offset = 0; // the first step of the piece under way, within the record
bool play_splittable = false;
uint64_t play_view = 0;
bool play_core_drew = false;
ReplayProgress play_progress = REPLAY_FINISHED;
std::string play_failure;

struct Saved {
    uint32_t levels_unlocked, level_count, score, level, lines_total, name_cursor;
    int32_t music_choice;
    char entry_name[4];
    void (*install)(int32_t);
    void (*start)(uint32_t);
    void (*end)();
} saved;

void fail(const std::string& why) {
    if (play_progress != REPLAY_GOING) return;
    play_progress = REPLAY_FAILED;
    play_failure = why;
}

std::string level_words(uint32_t value) {
    if (value == LEVEL_MARKER_40) return "40 (finished)";
    if (value == LEVEL_MARKER_60) return "60 (finished)";
    if (value == LEVEL_MARKER_80) return "80 (finished)";
    return std::to_string(value);
}

void player_game_ended() {
    if (play_left) return;
    play_left = true;
    if (game_state_hash() != play_data->header.final_hash) {
        fail("the game ended differently from the recording (score " + std::to_string(score) + ", level " +
             level_words(level) + ")");
    } else if (play_hash_index != play_data->header.hash_count) {
        fail("the game ended before the recording's level " + std::to_string(play_hash_index + 1) + " change");
    } else {
        ++play_hashes_matched;
    }
}

void apply_state(uint8_t state) {
    if (state == STREAM_LEFT) {
        play_sample(SAMPLE_GLTCH01);
        quit_to_scores();
    } else if (state == STREAM_PAUSED && screen_state == SCREEN_PLAYING) {
        set_game_paused(true);
    } else if (state == STREAM_PLAYING && screen_state == SCREEN_PAUSED) {
        set_game_paused(false);
    }
}

}  // namespace

uint64_t rules_identity() {
    uint64_t h = fnv1a64("kolvane3000 rules", 17);
    mix(h, RULES_VERSION);
    mix(h, PIECE_SHAPES);
    mix(h, digit_font);
    const int64_t ints[] = {BOARD_COLUMNS, BOARD_ROWS, VISIBLE_ROWS, CROWD_ROWS, SPAWN_ROW, SPAWN_COLUMN,
                            FALL_DELAY_PER_ROW, LOCK_ITERATIONS, DROP_ITERATIONS, HARD_DROP_ITERATIONS,
                            DROP_ROW_LIMIT, SLIDE_START, SLIDE_EASE, TURN_START, TURN_EASE,
                            BLOCKED_FLASH_STEPS, SPAWN_STEPS, POWER_FULL, POPUP_SLOTS, PARTICLE_SLOTS,
                            POPUP_STEPS, PARTICLE_LIFE, BALL_FLOOR_STEPS, DRILLER_STEPS,
                            DRILLER_STILL_STEPS, DRILL_STEPS, DRILL_CHAIN_START, GAME_OVER_FADE_STEPS,
                            LEVEL_MARKER_40, LEVEL_MARKER_60, LEVEL_MARKER_80, CELL_MAX, ACTION_COUNT};
    mix(h, ints);
    const float floats[] = {CELL_X0, CELL_DX, CELL_Y0, CELL_DY, PADDLE_LENGTH, PADDLE_MAX, BALL_SPEED_LIMIT,
                            LINE_SCORE_X, LINE_SCORE_Y, QUADRO_BONUS_X, QUADRO_BONUS_Y, ALL_CLEAR_X,
                            ALL_CLEAR_Y, COMPLETION_BONUS_X, COMPLETION_BONUS_Y};
    mix(h, floats);
    // Ball play and the driller use floating point: the same rules on another machine type
    // may round differently.
#if defined(__x86_64__)
    h = fnv1a64("x86_64", 6, h);
#elif defined(__aarch64__)
    h = fnv1a64("aarch64", 7, h);
#else
    h = fnv1a64("other", 5, h);
#endif
    return h;
}

uint64_t game_state_hash() {
    uint64_t h = fnv1a64("state", 5);
    mix(h, board);
    mix(h, cell_fade);
    // What a cell held counts only while it fades: new_game leaves the rest from older games.
    for (int32_t r = 0; r < BOARD_ROWS; ++r)
        for (int32_t c = 0; c < BOARD_COLUMNS; ++c) mix(h, cell_fade[r][c] > 0 ? cell_fade_value[r][c] : 0);
    mix(h, piece_grid);
    const int32_t piece[] = {piece_row, piece_column, piece_type, next_type, second_type, rotation_state,
                             fall_delay, fall_speed, lock_counter, slide_offset, turn_offset, blocked_flash,
                             spawn_timer, hard_drop_request};
    mix(h, piece);
    const uint32_t progress[] = {last_special_time, last_drop_time, score, level, level_count,
                                 static_cast<uint32_t>(lines_to_go), lines_total, pieces_locked,
                                 static_cast<uint32_t>(power_bar), special_request, rescue_available,
                                 driller_request, popup_index, particle_index};
    mix(h, progress);
    mix(h, popup_timer);
    mix(h, popup_value);
    // Ages, not the particle clock: that clock runs on from game to game.
    for (const ScoreParticle& p : particles) {
        mix(h, p.x);
        mix(h, p.y);
        mix(h, p.life);
        mix(h, particle_age(p));
    }
    const int32_t timers[] = {level_freeze, bar_full_hint, driller_hint, all_clear_timer, quadro_timer,
                              effect_timer, burst_timer, burst_column, burst_row, column_blast_timer,
                              column_blast_column, column_blast_row, board_flip, play_mode, ball_time,
                              ball_combo, ball_over, driller_time, driller_over, driller_walking, jump_timer,
                              driller_facing, drill_timer, drill_combo, end_fade.load()};
    mix(h, timers);
    mix(h, shot_timer);
    mix(h, shot_row);
    const float floats[] = {ball_x, ball_y, ball_dx, ball_dy, paddle_x, driller_x, driller_y,
                            static_level.load()};
    mix(h, floats);
    return h;
}

void start_recording_games() {
    replay_mode = REPLAY_RECORDING;
    game_start_observer = recorder_game_started;
    game_end_observer = recorder_game_ended;
}

void replay_call_begins() {
    if (replay_mode != REPLAY_RECORDING || !rec_active) return;
    rec_in_call = true;
    rec_entry_flags = pack_flags();
    rec_entry_state = encoded_state();
    rec_entry_random = random_state;
    rec_chord_request = hard_drop_request;
    rec_chord_special = last_special_time;
    rec_chord_drop = last_drop_time;
    rec_current.mask = 0;
    rec_current.poll_count = 0;
}

void replay_chord_checked() {
    if (replay_mode != REPLAY_RECORDING || !rec_active) return;
    rec_chord_changed = hard_drop_request != rec_chord_request || last_special_time != rec_chord_special ||
                        last_drop_time != rec_chord_drop;
}

void replay_pad_poll(uint32_t step) {
    if (replay_mode == REPLAY_PLAYING_BACK) {
        if (play_poll_index >= play_call.poll_count) return;
        const ReplayPoll& poll = play_call.polls[play_poll_index];
        step += play_piece_offset;
        if (poll.offset < step) {
            fail("a pad poll of the recording does not fall on a poll of this build");
            return;
        }
        if (poll.offset != step) return;
        ++play_poll_index;
        unpack_flags(poll.flags);
        if (poll.state != encoded_state()) apply_state(poll.state);
        return;
    }
    if (replay_mode != REPLAY_RECORDING || !rec_active) {
        force_joystick_poll();
        return;
    }
    const uint8_t flags_before = pack_flags();
    const int32_t state_before = screen_state;
    force_joystick_poll();
    if (pack_flags() == flags_before && screen_state == state_before) return;
    if (rec_current.poll_count >= REPLAY_MAX_POLLS) {
        rec_broken = true;
        return;
    }
    rec_current.polls[rec_current.poll_count++] = ReplayPoll{step, pack_flags(), encoded_state()};
}

void replay_after_tick(uint32_t step) {
    if (replay_mode == REPLAY_RECORDING) {
        if (!rec_active || level == rec_hashed_level) return;
        rec_hashed_level = level;
        record_hash(rec_steps + step);
    } else if (replay_mode == REPLAY_PLAYING_BACK) {
        if (level == play_hashed_level) return;
        play_hashed_level = level;
        const uint32_t i = play_hash_index++;
        if (i >= play_data->header.hash_count || play_data->hash_step(i) != play_steps + play_piece_offset + step ||
            play_data->hash_value(i) != game_state_hash()) {
            fail("the game differs from the recording at its change to level " + level_words(level));
        } else {
            ++play_hashes_matched;
        }
    }
}

void replay_call_ends(uint32_t steps) {
    if (replay_mode == REPLAY_PLAYING_BACK) return;   // the player checks each record's end
    if (replay_mode != REPLAY_RECORDING || !rec_active) return;
    rec_in_call = false;
    ReplayCall& c = rec_current;
    c.steps = steps;
    if (random_state != rec_entry_random) {
        c.mask |= CALL_SEED;
        c.seed_distance = random_distance(rec_core_state, rec_entry_random);
        rec_core_state = random_state;
    }
    if (rec_entry_flags != 0) {
        c.mask |= CALL_FLAGS;
        c.flags = rec_entry_flags;
    }
    if (rec_entry_state != rec_state_after) {
        c.mask |= CALL_STATE;
        c.state = rec_entry_state;
    }
    if (c.poll_count != 0) c.mask |= CALL_POLLS;
    const bool quiet_entry = (c.mask & (CALL_SEED | CALL_FLAGS | CALL_STATE)) == 0 && !rec_chord_changed;
    const uint64_t view = clock_view(screen_time);
    if (rec_pending_open && !rec_pending_sealed && quiet_entry && view == rec_pending_view &&
        rec_pending.poll_count + c.poll_count <= REPLAY_MAX_POLLS && rec_pending.steps + steps >= steps &&
        rec_pending.steps + steps < (1u << 31)) {
        for (uint32_t i = 0; i < c.poll_count; ++i) {
            ReplayPoll p = c.polls[i];
            p.offset += rec_pending.steps;
            rec_pending.polls[rec_pending.poll_count++] = p;
        }
        if (c.poll_count != 0) rec_pending.mask |= CALL_POLLS;
        rec_pending.steps += steps;
    } else {
        flush_pending();
        rec_pending = c;
        rec_pending_view = view;
        rec_pending_sealed = (c.mask & CALL_FLAGS) != 0 || rec_chord_changed;
        rec_pending_open = true;
    }
    rec_steps += steps;
    rec_state_after = encoded_state();
    if (rec_left) finish_recording();
}

bool begin_replay(const ReplayData& data, std::string* error) {
    const ReplayHeader& h = data.header;
    if (h.rules_identity != rules_identity() || h.rules_version != RULES_VERSION) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the replay was recorded by a build with other game rules (rules %016llx, version %u; "
                      "this build: %016llx, version %u)",
                      static_cast<unsigned long long>(h.rules_identity), h.rules_version,
                      static_cast<unsigned long long>(rules_identity()), RULES_VERSION);
        *error = text;
        return false;
    }
    saved.levels_unlocked = levels_unlocked;
    saved.level_count = level_count;
    saved.score = score;
    saved.level = level;
    saved.lines_total = lines_total;
    saved.name_cursor = name_cursor;
    saved.music_choice = music_choice;
    std::memcpy(saved.entry_name, entry_name, 4);
    saved.install = install_screen_callbacks;
    saved.start = game_start_observer;
    saved.end = game_end_observer;

    replay_mode = REPLAY_PLAYING_BACK;
    // The game's end must not open the score table: the watcher decides where to go.
    install_screen_callbacks = nullptr;
    game_start_observer = nullptr;
    game_end_observer = player_game_ended;
    play_data = &data;
    play_pos = 0;
    play_steps = 0;
    play_hash_index = 0;
    play_hashes_matched = 0;
    play_left = false;
    play_open = false;
    play_piece_offset = 0;
    play_progress = REPLAY_GOING;
    play_failure.clear();

    level_count = h.level_count;
    music_choice = h.music_choice;
    random_state = h.start_random;
    screen_state = SCREEN_PLAYING;
    play_screen = SCREEN_PLAYING;
    new_game();
    play_core_state = random_state;
    play_hashed_level = level;
    screen_time = 0;
    prev_screen_time = 0;
    screen_time_f = 0.0f;
    joy_poll_steps = h.start_poll_steps;
    return true;
}

bool replay_has_calls() { return play_data && play_pos < play_data->header.stream_bytes; }

namespace {

// Decodes the next record without taking it.
bool peek_record(ReplayCall* next) {
    size_t pos = play_pos;
    return decode_replay_call(play_data->stream, play_data->header.stream_bytes, &pos, next);
}

// A record may be cut where the chord check would do nothing and every rule reads the clock as
// at its end: then the pieces give the core exactly the inputs of the whole. Not with keys (the
// check notes their time) nor when the check at its end fires (it was then one call).
bool splittable(const ReplayCall& c, uint32_t end) {
    return (c.mask & CALL_FLAGS) == 0 && !play_left && !hard_drop_chord_due(end);
}

bool may_end_at(uint32_t time) { return clock_view(time) == play_view && !hard_drop_chord_due(time); }

bool begin_record() {
    if (!decode_replay_call(play_data->stream, play_data->header.stream_bytes, &play_pos, &play_call)) {
        fail("the recording's stream is damaged");
        return false;
    }
    play_end_time = screen_time + play_call.steps;
    play_splittable = splittable(play_call, play_end_time);
    play_view = clock_view(play_end_time);
    // Nothing of the watcher's (a hidden window, a pad unplugged) pauses the recorded game.
    screen_state = play_screen;
    if (play_call.mask & CALL_SEED) play_core_state = random_advance(play_core_state, play_call.seed_distance);
    play_poll_index = 0;
    play_done = 0;
    play_core_drew = false;
    play_open = true;
    random_state = play_core_state;
    unpack_flags((play_call.mask & CALL_FLAGS) ? play_call.flags : 0);
    if ((play_call.mask & CALL_STATE) && play_call.state != encoded_state()) apply_state(play_call.state);
    return true;
}

void finish_record() {
    play_open = false;
    play_piece_offset = 0;
    if (play_core_drew && (play_call.mask & CALL_SEED) == 0)
        fail("the game drew a random number where the recording's game did not");
    if (!play_left && play_poll_index != play_call.poll_count)
        fail("a pad poll of the recording does not fall on a poll of this build");
    play_steps += play_call.steps;
    if (play_left && play_progress == REPLAY_GOING) {
        if (replay_has_calls()) fail("the game ended before the recording did");
        else play_progress = REPLAY_FINISHED;
    }
}

// Runs `steps` more of the open record as one display call; the record's end closes it.
void run_piece(uint32_t steps) {
    if (play_done != 0) {
        // As the record's later calls began: the watcher's pictures between the pieces drew
        // from the generator and may have set the screen state; the core goes on from its own.
        screen_state = play_screen;
        random_state = play_core_state;
        unpack_flags(0);
    }
    if (!play_left) {
        play_piece_offset = play_done;
        prev_screen_time = screen_time;
        screen_time += steps;
        screen_time_f = static_cast<float>(screen_time);
        run_game_call();
        if (random_state != play_core_state) {
            play_core_drew = true;
            play_core_state = random_state;
        }
    }
    play_done += steps;
    play_screen = screen_state;
    if (play_left || play_done >= play_call.steps) finish_record();
}

}  // namespace

uint32_t replay_next_time() {
    if (play_open) return play_end_time;
    ReplayCall next;
    if (!replay_has_calls() || !peek_record(&next)) return screen_time;
    return screen_time + next.steps;
}

ReplayProgress run_replay_call() {
    if (play_progress != REPLAY_GOING) return play_progress;
    if (!play_open) {
        if (!replay_has_calls()) {
            fail("the recording ended before its game did");
            return play_progress;
        }
        if (!begin_record()) return play_progress;
    }
    run_piece(play_call.steps - play_done);
    return play_progress;
}

ReplayProgress run_replay_until(uint32_t time) {
    while (play_progress == REPLAY_GOING) {
        if (!play_open && !replay_has_calls()) return run_replay_call();
        const uint32_t end = replay_next_time();
        if (end <= time) {
            run_replay_call();
            continue;
        }
        if (time <= screen_time) break;
        if (!play_open) {
            ReplayCall next;
            if (!peek_record(&next) || !splittable(next, end)) break;
            play_view = clock_view(end);
        } else if (!play_splittable) {
            break;
        }
        uint32_t cut = time;
        while (cut > screen_time && !may_end_at(cut)) --cut;
        if (cut == screen_time) break;
        if (!play_open && !begin_record()) break;
        run_piece(cut - screen_time);
        break;
    }
    return play_progress;
}

ReplayProgress replay_progress() { return play_progress; }
const std::string& replay_failure() { return play_failure; }
uint32_t replay_hashes_matched() { return play_hashes_matched; }

void end_replay() {
    if (replay_mode != REPLAY_PLAYING_BACK) return;
    levels_unlocked = saved.levels_unlocked;
    level_count = saved.level_count;
    score = saved.score;
    level = saved.level;
    lines_total = saved.lines_total;
    name_cursor = saved.name_cursor;
    music_choice = saved.music_choice;
    std::memcpy(entry_name, saved.entry_name, 4);
    install_screen_callbacks = saved.install;
    game_start_observer = saved.start;
    game_end_observer = saved.end;
    replay_mode = saved.start ? REPLAY_RECORDING : REPLAY_OFF;
    play_data = nullptr;
}

int verify_replay_command(const char* path) {
    static ReplayData data;
    std::string error;
    if (!load_replay_file(path, &data, &error)) {
        std::fprintf(stderr, "kolvane3000: cannot use the replay %s: %s\n", path, error.c_str());
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!begin_replay(data, &error)) {
        std::fprintf(stderr, "kolvane3000: cannot verify the replay %s: %s\n", path, error.c_str());
        return 1;
    }
    while (run_replay_call() == REPLAY_GOING) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok = replay_progress() == REPLAY_FINISHED;
    std::printf("score %u lines %u level %s\n", score, lines_total, level_words(level).c_str());
    if (ok) {
        std::printf("every hash matched (%u of %u), %u steps in %.2f s\n", replay_hashes_matched(),
                    data.header.hash_count + 1, data.header.total_steps, seconds);
    } else {
        std::printf("does not match this build: %s\n", replay_failure().c_str());
    }
    end_replay();
    return ok ? 0 : 1;
}
