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

# Pictures a second over 5 s of wall time, from the published count.
measure_rate() {
  local p0 p1 t0 t1
  p0=$(pictures); t0=$(date +%s%N)
  sleep 5
  p1=$(pictures); t1=$(date +%s%N)
  e2e_alive
  echo $(( (p1 - p0) * 1000000000 * 100 / (t1 - t0) ))   # in hundredths
}

check_rate() {
  local rate=$2 low=$(( CAP * 95 )) high=$(( CAP * 105 ))
  echo "$1: $(( rate / 100 )).$(printf %02d $(( rate % 100 ))) pictures a second (cap $CAP)"
  [ "$rate" -ge "$low" ] && [ "$rate" -le "$high" ] || e2e_fail "$1 drew $rate/100 pictures a second, not within 5 % of $CAP"
}

e2e_start windowed
wait_pictures 10 60
to_menu
wait_pictures 30 10
check_rate menu "$(measure_rate)"
start_game
wait_pictures 30 10
check_rate playing "$(measure_rate)"
e2e_pass
