#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures paced to the display: with a driver that draws nothing (GALLIUM_NOOP), so that only
# the pace holds the loop back, the menu and the playing screen draw within 5 % of the cap.
# Xvfb has no swap control and its one mode gives no timings, so the cap is the 60 Hz the game
# assumes for a display that does not say its rate.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/desktop_lib.sh"
desktop_setup
export GALLIUM_NOOP=1
CAP=60

# The main thread's time spent ready to run but kept waiting by the scheduler, in ns.
kept_waiting_ns() { awk '{print $2}' "/proc/$E2E_PID/task/$E2E_PID/schedstat"; }

# The sound device's buffer step: it only ever grows, each step a device changed.
buffer_step() { e2e_read_status; e2e_value sound_buffer_step; }

# Pictures a second over 5 s of wall time, from the published count, in hundredths; then the
# share of that time, in hundredths of a per cent, that the loop was kept from running. A busy
# machine that keeps the sound's thread late has the game change its device for a larger buffer,
# which holds the loop for tens of milliseconds (most on SDL's dummy driver, which is closed
# before it opens again); that happens at most three times, and a 5 s window with a change in it
# is measured again.
measure_rate() {
  local p0 p1 t0 t1 w0 w1 c0 attempt
  for attempt in 1 2 3 4; do
    c0=$(buffer_step)
    p0=$(pictures); w0=$(kept_waiting_ns); t0=$(date +%s%N)
    sleep 5
    p1=$(pictures); w1=$(kept_waiting_ns); t1=$(date +%s%N)
    e2e_alive
    [ "$(buffer_step)" != "$c0" ] || break
    echo "the sound device was changed while measuring: measuring again" >&2
  done
  echo "$(( (p1 - p0) * 1000000000 * 100 / (t1 - t0) )) $(( (w1 - w0) * 10000 / (t1 - t0) ))"
}

# Never more than 5 % above the cap. Not more than 5 % below it either, unless the machine kept
# the loop waiting for more than 5 % of the time: then it could not have drawn more, and the
# figure only says how busy the machine is.
check_rate() {
  local rate=$2 kept=$3 low=$(( CAP * 95 )) high=$(( CAP * 105 ))
  echo "$1: $(( rate / 100 )).$(printf %02d $(( rate % 100 ))) pictures a second (cap $CAP);" \
       "the loop kept waiting $(( kept / 100 )).$(printf %02d $(( kept % 100 ))) % of the time"
  [ "$rate" -le "$high" ] || e2e_fail "$1 drew $rate/100 pictures a second, more than 5 % above $CAP"
  if [ "$kept" -gt 500 ]; then
    echo "$1: the machine kept the loop waiting: the rate below the cap is not judged"
  else
    [ "$rate" -ge "$low" ] || e2e_fail "$1 drew $rate/100 pictures a second, more than 5 % below $CAP"
  fi
}

e2e_start windowed
wait_pictures 10 60
to_menu
wait_pictures 30 10
check_rate menu $(measure_rate)
start_game
wait_pictures 30 10
check_rate playing $(measure_rate)
e2e_pass
