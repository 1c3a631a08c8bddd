# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/lib.sh: helpers for driving the real program under Xvfb with xdotool.
# Usage from a test: source lib.sh; e2e_setup "$@"; ... ; e2e_pass
#
# The program under test is kolvane3000_glcheck: the game with an observer that publishes what
# shows (tests/e2e/soak_observer.cpp) into $E2E_DIR/status. A test never acts after a fixed
# sleep: it waits for a state the program published, and every wait has a deadline (seconds,
# generous: a busy machine only makes a wait longer) and, when it runs out, fails the test with
# what it last saw.
#
#   e2e_setup "$@"             runs the rest of the test on an X server of its own (started
#                              here; the test runs again under it), so no other test's window
#                              covers its window or takes its keyboard focus: a covered game
#                              rests and a game that loses the focus pauses, by design
#   e2e_start [WORDS]          starts the program and waits for its first picture (E2E_WID is set)
#   e2e_launch [WORDS]         starts it and waits for nothing (a start that ends in a message box)
#   e2e_wait_for WHAT EXPR [S] waits until the shell arithmetic EXPR holds over the published
#                              state, e.g. e2e_wait_for "a game" 'screen == SCREEN_PLAYING'
#   e2e_wait_screen SCREEN [S] the same for one screen (SCREEN_PLAYING, _PAUSED, _SCORES, _MENU,
#                              _INTRO)
#   e2e_skip_intro             skips both intro pictures, each once it takes keys, then waits for
#                              the menu
#   e2e_keys KEY...            presses keys (xdotool names) one at a time; each returns once the
#                              program has taken it, or has ended (a leading pause from older
#                              tests is ignored)
#   e2e_key_nowait KEY         presses a key whose handling never returns (it ends the program
#                              or stops in a message box); waits for nothing
#   e2e_type TEXT              types TEXT the same way, a character at a time
#   e2e_drop_pieces N          in a game: presses Down until N more pieces have landed and their
#                              points are booked
#   e2e_value NAME             prints one published value (after a wait: what it saw)
#   e2e_wait_exit [S]          waits for the program to end and returns its exit status
#   e2e_wait_box TITLE [S]     waits for a message box titled TITLE to show
#   e2e_dismiss_box TITLE [S]  waits for a message box titled TITLE and presses Return in it
#                              until it has gone
#   e2e_dismiss_boxes_until_exit [S]  presses Return in every message box until the program ends
#   e2e_wait_lit_window PID [S] for a program that publishes nothing (an installed one): waits
#                              for its window to show a lit picture (only on a display of its own)
#   e2e_fail MESSAGE           fails with the program's stderr, the last state and a screen shot
#
# The published names (see e2e_status.cc): pid pictures updates screen menu_item capturing
# play_mode pause_selection end_fade piece_row piece_column power_bar name_entry level games
# music_track intro_phase intro_counter keys window_width window_height music_volume sfx_volume
# fullscreen score popups_waiting pieces_locked name_length window_id replay_mode replay_progress
# window_status sound_buffer_step.
set -euo pipefail

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
E2E_TITLE="kolvane 3000 - the humming lattice sessions"
SCREEN_PLAYING=0
SCREEN_PAUSED=1
SCREEN_SCORES=2
SCREEN_MENU=3
SCREEN_INTRO=4
# An intro picture takes keys from 3000 ms on; one pressed after 8000 ms might arrive after the
# picture has ended by itself, and land on the next screen.
E2E_INTRO_SKIP_FROM=3000
E2E_INTRO_SKIP_UNTIL=8000
# Default deadline of a wait, in seconds.
E2E_DEADLINE=${E2E_DEADLINE:-60}
# How often a wait looks, in seconds.
E2E_POLL=0.02

e2e_own_display() {
  [ -z "${K3_OWN_DISPLAY:-}" ] || return 0
  local work status=0 xvfb
  work=$(mktemp -d)
  # -displayfd: the server picks a free display and tells which, so tests starting together
  # never race for one.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.txt" 2>&1 &
  xvfb=$!
  local deadline=$(( $(e2e_now_ms) + 30000 ))
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null && [ "$(e2e_now_ms)" -lt "$deadline" ] ||
      { cat "$work/xvfb.txt" >&2; echo "FAIL: no X server of its own" >&2; exit 1; }
    sleep "$E2E_POLL"
  done
  K3_OWN_DISPLAY=1 DISPLAY=":$(head -n 1 "$work/display")" "$0" "$@" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}

e2e_setup() {
  e2e_own_display "$@"
  E2E_BIN=$1
  E2E_OUT=$2
  E2E_READ_SCORES=$3
  E2E_NAME=$(basename "$0" .sh)
  E2E_STATUS_BIN="$(dirname "$E2E_READ_SCORES")/e2e_status"
  mkdir -p "$E2E_OUT"
  E2E_DIR=$(mktemp -d)
  E2E_STATUS_FILE="$E2E_DIR/status"
  E2E_STATUS_LINE=""
  # The program works beside itself: a copy in a fresh directory gets its own settings and
  # score files, and the generated Data/ through a link.
  cp "$E2E_BIN" "$E2E_DIR/kolvane3000"
  ln -s "$(dirname "$E2E_BIN")/Data" "$E2E_DIR/Data"
  # A first start shows the photosensitivity notice before the intro: say it was answered.
  printf 'reduced_flash 0\nnotice_shown 1\n' >"$E2E_DIR/Kolvane3000.flash"
  E2E_PID=""
  E2E_WID=""
  trap e2e_cleanup EXIT
  if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
  fi
}

e2e_cleanup() {
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then kill -9 "$E2E_PID" 2>/dev/null || true; fi
  rm -rf "$E2E_DIR"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  [ -n "${E2E_STATUS_LINE:-}" ] && echo "--- last published state: $E2E_STATUS_LINE" >&2
  [ -f "$E2E_DIR/stderr.txt" ] && { echo "--- program stderr:" >&2; cat "$E2E_DIR/stderr.txt" >&2; }
  e2e_shot "failure" || true
  exit 1
}

# Reads the published state into E2E_STATUS_LINE (empty while there is none yet).
e2e_read_status() {
  E2E_STATUS_LINE=$("$E2E_STATUS_BIN" "$E2E_STATUS_FILE" 2>/dev/null) || E2E_STATUS_LINE=""
}

# True when the arithmetic $1 holds over E2E_STATUS_LINE. The published names become local
# variables here, so they shadow nothing of the caller's.
e2e_holds() {
  [ -n "$E2E_STATUS_LINE" ] || return 1
  # shellcheck disable=SC2086
  local $E2E_STATUS_LINE
  (( $1 ))
}

e2e_value() {
  [ -n "$E2E_STATUS_LINE" ] || e2e_read_status
  [ -n "$E2E_STATUS_LINE" ] || e2e_fail "no published state for $1"
  # shellcheck disable=SC2086
  local $E2E_STATUS_LINE
  echo "${!1}"
}

# Deadline bookkeeping in whole milliseconds of the wall clock (bash's own: no process started).
e2e_now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $(( t / 1000 )); }

e2e_wait_for() {
  local what=$1 expr=$2 seconds=${3:-$E2E_DEADLINE}
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while :; do
    e2e_read_status
    e2e_holds "$expr" && return 0
    if [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
      [ -z "${E2E_EXIT_OK:-}" ] || return 0
      e2e_fail "the program ended while waiting for $what ($expr)"
    fi
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "waited ${seconds} s for $what ($expr)"
    sleep "$E2E_POLL"
  done
}

e2e_wait_screen() {
  e2e_wait_for "screen $1" "screen == $1" "${2:-$E2E_DEADLINE}"
}

# Starts the program in the background with the given words; it publishes into a fresh file.
# (Run the X server with -noreset: otherwise it resets whenever its last client leaves and turns
# away a program starting then.)
e2e_launch() {
  rm -f "$E2E_STATUS_FILE"
  E2E_STATUS_LINE=""
  E2E_WID=""
  ( cd "$E2E_DIR" && K3_SOAK_STATUS="$E2E_STATUS_FILE" exec ./kolvane3000 "$@" ) \
    >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
}

# Starts the program with the given words; waits for its first picture, and takes the window it
# draws into (found by the published id: other tests' windows may carry the same title).
e2e_start() {
  e2e_launch "$@"
  e2e_wait_window
}

e2e_wait_window() {
  e2e_wait_for "the first picture" 'pictures > 0 && window_id != 0' "${1:-$E2E_DEADLINE}"
  E2E_WID=$(e2e_value window_id)
}

# Sends one input (xdotool's words after the window) and waits until the program took a key.
e2e_press() {
  local what=$1; shift
  [ -n "$E2E_WID" ] || e2e_wait_window
  e2e_read_status
  local before
  before=$(e2e_value keys)
  xdotool windowfocus --sync "$E2E_WID" "$@" 2>/dev/null || e2e_fail "could not send $what"
  # A key that ends the program (" Quit", Escape from a replay) was taken too: the caller's
  # e2e_wait_exit judges how it ended.
  E2E_EXIT_OK=1 e2e_wait_for "the program to take $what" "keys > $before" 30
  # The menus tell a held key from a fresh press by a press that follows its own release within
  # a millisecond. A release still queued when the next key arrives would be handled in the same
  # pass as that press and make it look held (seen once on a loaded machine: a "Start Game"
  # Return ignored). So the next key waits until the program has gone on through further passes
  # of its loop, which handle every event queued before them.
  [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null || return 0
  local taken
  taken=$(e2e_value updates)
  E2E_EXIT_OK=1 e2e_wait_for "the program to go on after $what" "updates > $taken + 4" 30
}

# Presses keys one at a time; each returns once the program's key callback has run.
e2e_keys() {
  if [[ ${1:-} =~ ^[0-9.]+$ ]]; then shift; fi
  local k
  for k in "$@"; do e2e_press "key $k" key --clearmodifiers "$k"; done
}

e2e_key_nowait() {
  [ -n "$E2E_WID" ] || e2e_wait_window
  xdotool windowfocus --sync "$E2E_WID" key --clearmodifiers "$1" 2>/dev/null || e2e_fail "could not press $1"
}

e2e_type() {
  local text=$1 i
  for (( i = 0; i < ${#text}; i++ )); do
    e2e_press "'${text:i:1}'" type --delay 0 "${text:i:1}"
  done
}

# Drop acts only once a piece has fallen below the top rows, so Down is pressed again and again
# until the piece lands; then the pop-ups book their points.
e2e_drop_pieces() {
  local count=$1 seconds=${2:-$E2E_DEADLINE}
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  e2e_read_status
  local target=$(( $(e2e_value pieces_locked) + count ))
  while :; do
    e2e_read_status
    e2e_holds "pieces_locked >= $target" && break
    e2e_holds "screen == SCREEN_PLAYING" || e2e_fail "the game stopped while dropping pieces"
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "$count pieces did not land within $seconds s"
    e2e_keys Down
  done
  e2e_wait_for "the pop-ups to book their points" "popups_waiting == 0" "$seconds"
}

# The installed program publishes nothing: its first picture is judged from the window itself,
# the intro's planet and words as lit pixels on black (a share of bright pixels, so a blank or
# black window does not pass). Only on a display of its own, where its window is the only one.
e2e_wait_lit_window() {
  local pid=$1 seconds=${2:-$E2E_DEADLINE} bright=0
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  [ -n "${K3_OWN_DISPLAY:-}" ] || e2e_fail "e2e_wait_lit_window needs e2e_own_display"
  while :; do
    kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended before its first picture"
    E2E_WID=$(xdotool search --name "^${E2E_TITLE}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$E2E_WID" ] && import -window "$E2E_WID" "$E2E_DIR/first.png" 2>/dev/null; then
      bright=$(convert "$E2E_DIR/first.png" -colorspace Gray -threshold 40% -format '%[fx:mean]' info:)
      awk -v b="$bright" 'BEGIN { exit !(b > 0.003) }' && break
    fi
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no lit first picture within $seconds s (bright share $bright)"
    sleep 0.2
  done
  cp "$E2E_DIR/first.png" "$E2E_OUT/${E2E_NAME}-first.png" 2>/dev/null || true
}

e2e_shot() {
  import -window root "$E2E_OUT/${E2E_NAME}-$1.png" 2>/dev/null || true
}

e2e_alive() { kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "program ended unexpectedly"; }

# Waits for the program to end; returns its exit status.
e2e_wait_exit() {
  local seconds=${1:-$E2E_DEADLINE} status=0
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while kill -0 "$E2E_PID" 2>/dev/null; do
    e2e_read_status
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "the program did not end within $seconds s"
    sleep "$E2E_POLL"
  done
  wait "$E2E_PID" || status=$?
  E2E_PID=""
  return $status
}

# Each intro picture takes a key once it has shown for three seconds; a key before that is
# dropped. Presses space in each picture once it takes keys, until the menu shows.
e2e_skip_intro() {
  local seconds=${1:-$E2E_DEADLINE}
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 )) shot=""
  e2e_wait_window
  while :; do
    e2e_read_status
    e2e_holds "screen == SCREEN_MENU" && return 0
    e2e_holds "screen == SCREEN_INTRO" || e2e_fail "neither the intro nor the menu shows"
    [ -n "$shot" ] || { e2e_shot intro; shot=yes; }
    if e2e_holds "intro_phase < 2 && intro_counter >= E2E_INTRO_SKIP_FROM && intro_counter < E2E_INTRO_SKIP_UNTIL"; then
      e2e_keys space
      continue
    fi
    e2e_alive
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "the intro did not end within $seconds s"
    sleep "$E2E_POLL"
  done
}

# Prints the id of a top-level window titled $1 (a message box), or nothing.
e2e_find_box() {
  xwininfo -root -tree 2>/dev/null | grep "\"$1\"" | awk '{print $1}' | head -n 1 || true
}

e2e_wait_box() {
  local title=$1 seconds=${2:-$E2E_DEADLINE}
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while [ -z "$(e2e_find_box "$title")" ]; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended without a \"$title\" box"
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no \"$title\" box within $seconds s"
    sleep "$E2E_POLL"
  done
}

# Waits for a message box titled $1 and presses Return in it until it has gone: a box takes its
# key only once it is mapped and listening, and a press it missed is repeated.
e2e_dismiss_box() {
  local title=$1 seconds=${2:-$E2E_DEADLINE} box="" seen=""
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while :; do
    box=$(e2e_find_box "$title")
    if [ -n "$box" ]; then
      seen=yes
      xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    elif [ -n "$seen" ]; then
      return 0
    fi
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended at the \"$title\" box"
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no \"$title\" box dismissed within $seconds s"
    sleep 0.1
  done
}

# Presses Return in the message box (the window titled "kolvane 3000") whenever one shows, until
# the program ends. A box takes its key only once it is mapped and focused; a press it missed is
# repeated while the box stays.
e2e_dismiss_boxes_until_exit() {
  local seconds=${1:-$E2E_DEADLINE} box
  local deadline=$(( $(e2e_now_ms) + seconds * 1000 ))
  while kill -0 "$E2E_PID" 2>/dev/null; do
    box=$(e2e_find_box "kolvane 3000")
    if [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    fi
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "the program did not end within $seconds s"
    sleep 0.1
  done
}

e2e_pass() { echo "PASS: $E2E_NAME"; }
