// SPDX-License-Identifier: GPL-3.0-or-later
// src/game/game.h: what the rest of the program calls in the game core: the step, the start
// of a game, the input callbacks of the playing and paused screens, and the pause menu's quit.
// The rules themselves are declared at the end for the tests; nothing else should call them.
#pragma once
#include <cstdint>

#include "game/game_state.h"

// One step of the game: one millisecond of play. Run by the frame driver only while
// screen_state is SCREEN_PLAYING; the driver clears action_flags after every step.
void game_tick();

// Starts a game: resets every field, deals three pieces from the shared generator, loads the
// first level picture (through the seam below), stops the intro music and asks for track 1.
// The menu calls it before the playing screen's callbacks are installed.
void new_game();

// Input callbacks of the playing and paused screens (the shell installs them with GLUT).
void game_keyboard(unsigned char key, int x, int y);
void game_special(int key, int x, int y);
void game_joystick(unsigned int buttons, int x, int y, int z);   // axes -1000..1000
// Key releases of the same screens: a held Escape repeats as a release and a press in the same
// instant, and that press must not toggle the pause (install with glutKeyboardUpFunc).
void game_keyboard_up(unsigned char key, int x, int y);
// The window's visibility (GLUT's window-status values): a hidden or wholly covered window
// pauses a running game, which would otherwise play on unseen (install with
// glutWindowStatusFunc).
void game_window_status(int status);
// A pad unplugged: a running game pauses, as for a hidden window (the pads call it whatever
// the screen; it acts only on a running game).
void game_pad_unplugged();
// The keyboard focus gone to another window: a running game pauses, as for a hidden window.
void game_focus_lost();

// The pause menu's " Quit": stops the game music and goes to the score table.
void quit_to_scores();

// ---- replays: what a recorder needs to see and a player needs to drive ---------------------
// Called at the end of new_game with the generator's state before the deal; null when unused.
extern void (*game_start_observer)(uint32_t random_before_deal);
// Called when a game leaves the game screen (game over, completion, quit), before the change.
extern void (*game_end_observer)();
// Pauses or resumes a running game with the sounds a player's press makes (a replay's pauses).
void set_game_paused(bool paused);
// Everything the rules read of the screen clock, as one value: two times with the same view
// are the same to every rule. A rule that reads the clock in a new way must show it here, or
// replays that merge display calls will drift (their hashes then say so).
uint64_t clock_view(uint32_t time);
// The board rows (bit l for row l) the scan line passes at this screen time.
uint32_t scan_rows_at(float time);

// The game's one need of OpenGL: the level picture (graphics' load_level_image). The shell
// connects it at start-up; when null, as in tests, the picture is not loaded.
extern void (*load_level_image_hook)(int32_t level);

// ---- the rules, in the order game_tick runs them (exposed for tests) ----------------------
void falling_piece_step();          // scan line first, crowding and rescue trigger last
void scan_line_step();
void spawn_next_piece();
void turn_grid_left(int32_t grid[4][4], int32_t shape);
void turn_grid_right(int32_t grid[4][4], int32_t shape);
void ball_step();
void ball_mode_changes();           // turn-over countdown, start and end of ball play
void driller_step();
void driller_mode_changes();        // start, then end of driller play
int32_t clear_lines_step();         // lines cleared in this step
bool level_progress(int32_t lines); // true when the game was completed (the step ends)
void end_fade_step();
// Removes the connected area of `colour` from (row, column), rows 0..19; each cell is worth
// trunc(chain * 1.1) times level, the chain growing over the whole area.
void drill_fill(int32_t row, int32_t column, int32_t colour, int32_t& chain, int32_t& count);
// Whether a binding holds for a joystick poll.
bool joy_binding_holds(uint32_t binding, unsigned int buttons, int x, int y, int z);

// Every sound request the game makes, reported as it is made (null in the program; tests
// install it to hear what the rules ask for). `value`: the sample or family, the frequency in
// Hz, the loop mode, 1/0 for an effect unit on/off, the track number, the music volume.
enum GameSoundKind : int32_t {
    CUE_SAMPLE, CUE_VARIANT, CUE_FREQUENCY, CUE_LOOP_MODE, CUE_LOWPASS, CUE_STATIC, CUE_TRACK,
    CUE_MUSIC_VOLUME
};
extern void (*game_sound_observer)(GameSoundKind kind, int32_t value);
