# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/desktop_lib.sh: for the desktop tests: their words for lib.sh's waits on the
# published state, and the program's CPU time. Source after lib.sh.

# The program under test already publishes its state (lib.sh); these are the desktop tests'
# words for lib.sh's waits.
desktop_setup() { :; }

pictures() { e2e_read_status; e2e_value pictures; }
screen() { e2e_read_status; e2e_value screen; }

# Waits up to $2 seconds for the published screen to be $1.
wait_screen() { e2e_wait_screen "$1" "$2"; }

# Waits up to $2 seconds for $1 more pictures than now.
wait_pictures() {
  local target=$(( $(pictures) + $1 ))
  e2e_wait_for "$1 more pictures" "pictures >= $target" "$2"
}

# Skips the intro (each of its pictures once it takes keys) up to the menu.
to_menu() { e2e_skip_intro 40; }

# From the menu: Start Game, 40 Level, All Music, until the game runs.
start_game() {
  e2e_keys Return Return Return
  e2e_wait_screen "$SCREEN_PLAYING" 30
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

# "TID NANOSECONDS" for every thread of the program: the scheduler's count of its time on a CPU.
thread_cpu_ns() {
  local task n
  for task in /proc/"$E2E_PID"/task/*; do
    n=$(awk '{print $1}' "$task/schedstat" 2>/dev/null) || continue
    echo "${task##*/} ${n:-0}"
  done
}
# Nanoseconds all the program's threads spent on a CPU between two thread_cpu_ns listings ($1 then
# $2, files). A thread born in between counts whole (all its time falls in between); one that
# ended in between would be lost, so then the answer is empty and the caller measures again.
cpu_ns_between() {
  awk 'NR == FNR { before[$1] = $2; next }
       { total += $2 - ($1 in before ? before[$1] : 0); seen[$1] = 1 }
       END { for (t in before) if (!(t in seen)) exit 1; printf "%d\n", total }' "$1" "$2"
}
