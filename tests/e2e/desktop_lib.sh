# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/desktop_lib.sh: for the desktop tests: the checking build's published state (the
# record of soak_status.h in the file K3_SOAK_STATUS names), waits on it with deadlines, and
# the program's CPU ticks. Source after lib.sh.

SCREEN_PLAYING=0
SCREEN_PAUSED=1
SCREEN_MENU=3

# The checking build (kolvane3000_glcheck) publishes its screen and picture count.
desktop_setup() {
  local glcheck
  glcheck="$(dirname "$E2E_BIN")/kolvane3000_glcheck"
  [ -x "$glcheck" ] || e2e_fail "no $glcheck (configure with -DK3_E2E=ON)"
  cp "$glcheck" "$E2E_DIR/kolvane3000"
  export K3_SOAK_STATUS="$E2E_DIR/status"
}

status_u64() { od -An -t u8 -j "$1" -N 8 "$K3_SOAK_STATUS" 2>/dev/null | tr -d ' '; }
status_i32() { od -An -t d4 -j "$1" -N 4 "$K3_SOAK_STATUS" 2>/dev/null | tr -d ' '; }
pictures() { local p; p=$(status_u64 8); echo "${p:-0}"; }
screen() { local s; s=$(status_i32 24); echo "${s:--1}"; }

# Waits up to $2 seconds for the published screen to be $1.
wait_screen() {
  local deadline=$(( SECONDS + $2 ))
  while [ "$(screen)" != "$1" ]; do
    e2e_alive
    [ $SECONDS -lt $deadline ] || e2e_fail "screen $(screen), not $1, after $2 s"
    sleep 0.05
  done
}

# Waits up to $2 seconds for $1 more pictures than now.
wait_pictures() {
  local target=$(( $(pictures) + $1 )) deadline=$(( SECONDS + $2 ))
  while [ "$(pictures)" -lt "$target" ]; do
    e2e_alive
    [ $SECONDS -lt $deadline ] || e2e_fail "fewer than $1 pictures in $2 s"
    sleep 0.05
  done
}

# Skips the intro (each of its pictures once it has shown long enough) up to the menu.
to_menu() {
  local deadline=$(( SECONDS + 40 ))
  while [ "$(screen)" != "$SCREEN_MENU" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the intro never gave way to the menu"
    xdotool windowfocus --sync "$E2E_WID" key space 2>/dev/null || e2e_fail "key space"
    sleep 0.3
  done
}

# From the menu: Start Game, 40 Level, All Music, one choice at a time until the game runs.
start_game() {
  local deadline=$(( SECONDS + 30 ))
  while [ "$(screen)" != "$SCREEN_PLAYING" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "no game started"
    xdotool windowfocus --sync "$E2E_WID" key Return 2>/dev/null || e2e_fail "key Return"
    sleep 0.4
  done
}

# User plus system clock ticks of the program so far (all its threads).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$E2E_PID/stat"; }
# Nanoseconds on a CPU so far, summed over the program's threads: the scheduler's own count,
# exact where the ticks are samples (a thread that wakes at the timer's tick, as the sound
# device's does 200 times a second, is charged whole ticks it did not use).
# Every thread but SDL's sound device threads ("SDLAudio..."), which mix the music on: those
# come and go when the device is re-opened, so they cannot be summed here.
loop_cpu_ns() {
  local task name n total=0
  for task in /proc/"$E2E_PID"/task/*; do
    name=$(cat "$task/comm" 2>/dev/null) || continue
    case "$name" in SDLAudio*) continue ;; esac
    n=$(awk '{print $1}' "$task/schedstat" 2>/dev/null) || continue
    total=$(( total + ${n:-0} ))
  done
  echo "$total"
}
