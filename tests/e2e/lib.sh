# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/lib.sh: helpers for driving the real program under Xvfb with xdotool.
# Usage from a test: source lib.sh; e2e_setup "$@"; ... ; e2e_pass
set -euo pipefail

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
E2E_TITLE="kolvane 3000 - the humming lattice sessions"

e2e_setup() {
  E2E_BIN=$1
  E2E_OUT=$2
  E2E_READ_SCORES=$3
  E2E_NAME=$(basename "$0" .sh)
  mkdir -p "$E2E_OUT"
  E2E_DIR=$(mktemp -d)
  # The program works beside itself: a copy in a fresh directory gets its own settings and
  # score files, and the generated Data/ through a link.
  cp "$E2E_BIN" "$E2E_DIR/kolvane3000"
  ln -s "$(dirname "$E2E_BIN")/Data" "$E2E_DIR/Data"
  # A first start shows the photosensitivity notice before the intro: say it was answered.
  printf 'reduced_flash 0\nnotice_shown 1\n' >"$E2E_DIR/Kolvane3000.flash"
  E2E_PID=""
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
  [ -f "$E2E_DIR/stderr.txt" ] && { echo "--- program stderr:" >&2; cat "$E2E_DIR/stderr.txt" >&2; }
  e2e_shot "failure" || true
  exit 1
}

# Starts the program in the background with the given words. (Run the X server with -noreset:
# otherwise it resets whenever its last client leaves and turns away a program starting then.)
e2e_launch() {
  ( cd "$E2E_DIR" && exec ./kolvane3000 "$@" ) >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
  E2E_PID=$!
}

# Starts the program with the given words; waits for its window.
e2e_start() {
  e2e_launch "$@"
  for _ in $(seq 1 100); do
    E2E_WID=$(xdotool search --name "^${E2E_TITLE}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$E2E_WID" ] && return 0
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "program ended before its window appeared"
    sleep 0.1
  done
  e2e_fail "no window"
}

# Presses keys (xdotool names) one at a time, with a pause after each.
e2e_keys() {
  local pause=$1; shift
  for k in "$@"; do
    xdotool windowfocus --sync "$E2E_WID" key --clearmodifiers "$k" 2>/dev/null || e2e_fail "key $k"
    sleep "$pause"
  done
}

e2e_type() { xdotool windowfocus --sync "$E2E_WID" type --delay 150 "$1"; }

e2e_shot() {
  import -window root "$E2E_OUT/${E2E_NAME}-$1.png" 2>/dev/null || true
}

e2e_alive() { kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "program ended unexpectedly"; }

# Waits for the program to end; returns its exit status.
e2e_wait_exit() {
  local status=0
  for _ in $(seq 1 150); do
    kill -0 "$E2E_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "program did not end"
  wait "$E2E_PID" || status=$?
  E2E_PID=""
  return $status
}

# Each of the two intro pictures can be skipped once it has shown for three seconds.
e2e_skip_intro() {
  sleep 1.5; e2e_shot intro
  sleep 2.0; e2e_keys 0.3 space
  sleep 3.3; e2e_keys 0.5 space
}

# Dismisses the message box (the window titled "kolvane 3000") whenever one shows, until the
# program ends.
e2e_dismiss_boxes_until_exit() {
  for _ in $(seq 1 60); do
    kill -0 "$E2E_PID" 2>/dev/null || return 0
    box=$(xwininfo -root -tree 2>/dev/null | grep '"kolvane 3000"' | awk '{print $1}' | head -n 1 || true)
    if [ -n "$box" ]; then
      sleep 0.2
      xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    fi
    sleep 0.3
  done
}

e2e_pass() { echo "PASS: $E2E_NAME"; }
