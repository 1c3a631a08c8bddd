// SPDX-License-Identifier: GPL-3.0-or-later
// src/shell/replay_core.h: recording every game's core inputs as it is played, and playing a
// recording back through the same frame-driver code with the state hashes compared.
#pragma once
#include <cstdint>
#include <string>

#include "base/replay_file.h"

// Bumped whenever a rule changes what a game does in a way its constants do not show; the
// rules' identity hashes this number with the rules' constants and tables.
constexpr uint32_t RULES_VERSION = 1;
uint64_t rules_identity();
// The hash of every field of the game state that the rules own.
uint64_t game_state_hash();

enum ReplayMode : int32_t { REPLAY_OFF, REPLAY_RECORDING, REPLAY_PLAYING_BACK };
extern ReplayMode replay_mode;

// ---- the frame driver's hooks (cheap when nothing records or plays) -----------------------
void replay_call_begins();                   // after the clock update, before the chord check
void replay_chord_checked();
void replay_pad_poll(uint32_t step);         // instead of force_joystick_poll, step within the call
void replay_after_tick(uint32_t step);
void replay_call_ends(uint32_t steps);       // steps: screen_time - prev_screen_time

// ---- recording --------------------------------------------------------------------------------
// Installs the recorder (game start and end observers); every game from then on is recorded.
void start_recording_games();
// Called with each finished recording's file image (the kept-files store writes it); null:
// nothing is written. Not called for a game the recorder could not hold.
extern void (*recorded_game_sink)(const std::string& file);

// ---- playing ----------------------------------------------------------------------------------
enum ReplayProgress : int32_t { REPLAY_GOING, REPLAY_FINISHED, REPLAY_FAILED };
// Starts the game of a loaded replay (new_game with its values); false, with a message, when
// the replay was made by other rules. Saves what watching must not change.
bool begin_replay(const ReplayData& data, std::string* error);
// Runs the next recorded display call's core part (the clock, the chord, the steps), or the
// rest of a record that run_replay_until began.
ReplayProgress run_replay_call();
// Runs the game's steps up to screen time `time` where that keeps every core input as
// recorded: whole records, then as much of the next one as can be cut off exactly. A watched
// replay follows its clock with it, as smoothly as the game was played.
ReplayProgress run_replay_until(uint32_t time);
// The screen time after the next record (or the rest of the one under way).
uint32_t replay_next_time();
bool replay_has_calls();
ReplayProgress replay_progress();
const std::string& replay_failure();
uint32_t replay_hashes_matched();
// Stops playing and gives back the unlocks, the level count, the music choice and the result
// that the score table shows.
void end_replay();

// `kolvane3000 --verify-replay FILE`: replays without window or sound and prints the result.
// Returns the exit status: 0 only when every hash matched.
int verify_replay_command(const char* path);
