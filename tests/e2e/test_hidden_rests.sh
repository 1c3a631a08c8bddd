#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hidden, the program rests: with its window unmapped (as when it is made an icon) its loop and
# drawing use at most 1 % of a core over 10 s (the whole program's share, the music's mixing
# included, is reported), the running game it hid stays paused, and the pictures come back as
# soon as the window is mapped again.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/desktop_lib.sh"
desktop_setup

e2e_start windowed
wait_pictures 10 60
to_menu
start_game
wait_pictures 5 30

xdotool windowunmap --sync "$E2E_WID" || e2e_fail "could not unmap the window"
# Once the program has been told its window is hidden, it draws no picture.
e2e_wait_for "the program told its window is hidden" "window_status == 0" 10
before=$(pictures)

# The measurement: CPU time over 10 s of wall time, as the scheduler counted it, of every thread:
# the game's loop and drawing, and the sound device's thread, which goes on mixing the music as
# in any paused game. The loop's own share is reported beside it. Should a thread end meanwhile
# (a busy machine may have the sound device re-opened), the 10 s are measured again.
all_ns=""
for attempt in 1 2 3; do
  thread_cpu_ns >"$E2E_DIR/threads0"; loop0=$(loop_cpu_ns); start_ns=$(date +%s%N)
  sleep 10
  thread_cpu_ns >"$E2E_DIR/threads1"; loop1=$(loop_cpu_ns); end_ns=$(date +%s%N)
  all_ns=$(cpu_ns_between "$E2E_DIR/threads0" "$E2E_DIR/threads1") && break
  echo "a thread ended while measuring: measuring again"
done
e2e_alive
[ -n "$all_ns" ] || e2e_fail "threads kept ending while measuring"
wall_us=$(( (end_ns - start_ns) / 1000 ))
share() { echo "$(( $1 * 100 / wall_us )).$(printf %03d $(( $1 * 100000 / wall_us % 1000 ))) %"; }
loop_us=$(( (loop1 - loop0) / 1000 )); all_us=$(( all_ns / 1000 ))
echo "hidden for $(( wall_us / 1000 )) ms: the whole program $(( all_us / 1000 )) ms on a CPU" \
     "($(share $all_us) of a core), of which the loop and drawing $(( loop_us / 1000 )) ms ($(share $loop_us))"
[ "$(pictures)" = "$before" ] || e2e_fail "pictures drawn while hidden"
# Judged: the loop and drawing, which is what the window's state decides. The sound thread's
# mixing goes on as in any paused game and is reported: on a quiet machine the whole program
# uses about half a per cent of a core, and about one per cent beside a busy suite.
[ $(( loop_us * 100 )) -le "$wall_us" ] ||
  e2e_fail "hidden, the loop used $(( loop_us / 1000 )) ms in $(( wall_us / 1000 )) ms, more than 1 % of a core"

xdotool windowmap --sync "$E2E_WID" || e2e_fail "could not map the window again"
wait_pictures 5 10
[ "$(screen)" = "$SCREEN_PAUSED" ] || e2e_fail "the hidden game is not paused (screen $(screen))"
e2e_shot back
e2e_pass
