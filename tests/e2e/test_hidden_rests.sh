#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hidden, the program rests: with its window unmapped (as when it is made an icon) it uses at
# most 1 % of a core over 10 s, the running game it hid stays paused, and the pictures come
# back as soon as the window is mapped again.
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
# Hidden, no picture is drawn: wait for the count to stand still.
deadline=$(( SECONDS + 10 ))
before=$(pictures); sleep 0.5
while [ "$(pictures)" != "$before" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "pictures still drawn with the window unmapped"
  before=$(pictures); sleep 0.5
done

# The measurement: CPU time over 10 s of wall time of the game's loop and drawing, as the
# scheduler counted it, judged; and the whole program's clock ticks, reported: they include the
# sound device's thread, which must go on mixing the music as in any paused game (it wakes at
# the device's period whatever the window does, and a busy machine may have it re-opened).
hz=$(getconf CLK_TCK)
ticks0=$(cpu_ticks); loop0=$(loop_cpu_ns); start_ns=$(date +%s%N)
sleep 10
ticks1=$(cpu_ticks); loop1=$(loop_cpu_ns); end_ns=$(date +%s%N)
e2e_alive
wall_ms=$(( (end_ns - start_ns) / 1000000 ))
share() { echo "$(( $1 * 100 / wall_ms )).$(printf %02d $(( $1 * 10000 / wall_ms % 100 ))) %"; }
loop_ms=$(( (loop1 - loop0) / 1000000 ))
all_ms=$(( (ticks1 - ticks0) * 1000 / hz ))
echo "hidden for ${wall_ms} ms: the loop ${loop_ms} ms on a CPU ($(share $loop_ms) of a core);" \
     "the whole program with its sound thread $(( ticks1 - ticks0 )) clock ticks ($(share $all_ms))"
[ "$(pictures)" = "$before" ] || e2e_fail "pictures drawn while hidden"
[ $(( loop_ms * 100 )) -le "$wall_ms" ] || e2e_fail "hidden, the loop used ${loop_ms} ms in ${wall_ms} ms, more than 1 % of a core"

xdotool windowmap --sync "$E2E_WID" || e2e_fail "could not map the window again"
wait_pictures 5 10
[ "$(screen)" = "$SCREEN_PAUSED" ] || e2e_fail "the hidden game is not paused (screen $(screen))"
e2e_shot back
e2e_pass
