#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/soak.sh: the real program (the build that checks glGetError at every picture) played
# at random through every screen for a while, on an X server of its own: it must keep drawing,
# never end or report an OpenGL error, and reach ball and driller play. In a run of 20 minutes or
# more its resident memory may not grow by more than 2 MB after a ten-minute warm-up (the first
# games load tracks, sample sets and pictures; a shorter run only records the curve). Every game
# that ends leaves its replay (the driver copies each one); each must verify headless to the
# end its recording says, the verified games must include ball and driller play, and one with
# both is watched at 8x to the same end.
#
# Usage: soak.sh PROGRAM OUT_DIR DRIVER [SECONDS [SEED]]
# The test command runs five minutes; the hour by hand, from the build directory:
#   nice -n 10 ../tests/e2e/soak.sh ./kolvane3000_glcheck test-output ./e2e_soak_driver 3600 &
# The memory curve lands in OUT_DIR/soak-memory-SECONDS.tsv and .png (or .ppm).
set -euo pipefail

BIN=$1
OUT=$2
DRIVER=$3
SECONDS_TO_RUN=${4:-300}
SEED=${5:-1}
MAX_GROWTH_KB=2048
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
PREFIX="$OUT/soak-memory-$SECONDS_TO_RUN"

WORK=$(mktemp -d)
XVFB_PID=""
PROGRAM_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill -9 "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: soak: $*" >&2
  [ -f "$WORK/stderr.txt" ] && { echo "--- program stderr (last lines):" >&2; tail -n 30 "$WORK/stderr.txt" >&2; }
  exit 1
}

# An X server of our own: its keyboard focus is ours for the whole run.
exec 3<> "$WORK/displayfd" 
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp >"$WORK/xvfb.txt" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/displayfd" ] && break
  sleep 0.1
done
[ -s "$WORK/displayfd" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$WORK/displayfd")"
export SDL_AUDIODRIVER=dummy
export K3_SOAK_STATUS="$WORK/status"
export K3_SOAK_PROGRAM_DIR="$WORK"
export K3_SOAK_GAMES="$WORK/games"
mkdir -p "$K3_SOAK_GAMES"

# The program works beside itself: a copy in a fresh directory, the generated Data/ linked.
cp "$BIN" "$WORK/kolvane3000"
ln -s "$(cd "$(dirname "$BIN")" && pwd)/Data" "$WORK/Data"
printf 'reduced_flash 0\nnotice_shown 1\n' >"$WORK/Kolvane3000.flash"   # no first-start notice
( cd "$WORK" && exec ./kolvane3000 windowed ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
PROGRAM_PID=$!

status=0
"$DRIVER" "$PROGRAM_PID" "$K3_SOAK_STATUS" "$SECONDS_TO_RUN" "$PREFIX" "$SEED" >"$WORK/driver.txt" 2>"$PREFIX.log" || status=$?
cat "$WORK/driver.txt"
if command -v convert >/dev/null && [ -f "$PREFIX.ppm" ]; then
  convert "$PREFIX.ppm" "$PREFIX.png" && rm -f "$PREFIX.ppm"
fi
if grep -q "GL ERROR" "$WORK/stderr.txt"; then fail "OpenGL error"; fi
[ "$status" -eq 0 ] || fail "the program crashed, ended or stopped drawing"

# Asked to end, it leaves through exit() as at any other end.
kill -TERM "$PROGRAM_PID"
exit_status=0
for _ in $(seq 1 100); do
  kill -0 "$PROGRAM_PID" 2>/dev/null || break
  sleep 0.1
done
wait "$PROGRAM_PID" || exit_status=$?
PROGRAM_PID=""
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after SIGTERM"

value() { sed -n "s/^$1=//p" "$WORK/driver.txt"; }
[ "$(value SOAK_BALL)" -gt 0 ] || fail "no game reached ball play"
[ "$(value SOAK_DRILLER)" -gt 0 ] || fail "no game reached driller play"
[ "$SECONDS_TO_RUN" -lt 1200 ] || [ "$(value SOAK_GROWTH_KB)" -le "$MAX_GROWTH_KB" ] || fail "resident memory grew by $(value SOAK_GROWTH_KB) kB after the warm-up"

# The random player's games, each verified from its replay without window or sound.
[ "$(value SOAK_REPLAYS_MISSING)" -eq 0 ] || fail "$(value SOAK_REPLAYS_MISSING) ended game(s) left no new replay"
verified=0
verified_ball=0
verified_driller=0
while read -r name ball driller; do
  out=$("$WORK/kolvane3000" --verify-replay "$K3_SOAK_GAMES/$name" 2>&1) || {
    cp "$K3_SOAK_GAMES/$name" "$OUT/soak-unverified-$name" 2>/dev/null || true
    fail "the replay of $name (ball $ball, driller $driller) does not verify: $out"
  }
  echo "$name ($(stat -c %s "$K3_SOAK_GAMES/$name") bytes, ball $ball, driller $driller): $(echo "$out" | tr '\n' ' ')"
  verified=$((verified + 1))
  verified_ball=$((verified_ball + ball))
  verified_driller=$((verified_driller + driller))
done < <(cat "$K3_SOAK_GAMES/list.txt" 2>/dev/null)
[ "$verified" -gt 0 ] || fail "no game ended, so no replay was verified"
[ "$verified_ball" -gt 0 ] || fail "none of the $verified verified games reached ball play"
[ "$verified_driller" -gt 0 ] || fail "none of the $verified verified games reached driller play"
echo "soak: $verified games verified from their replays ($verified_ball with ball play, $verified_driller with driller play)"

# One of them (with ball and driller play if one has both) is watched at 8x on the same display:
# it must end as recorded, with the verified score. The waits read what the program publishes, with deadlines.
STATUS_BIN="$(dirname "$DRIVER")/e2e_status"
watched=$(awk '$2 + $3 > best { best = $2 + $3; name = $1 } NR == 1 && !name { name = $1 } END { print name }' \
  "$K3_SOAK_GAMES/list.txt")
watched_score=$("$WORK/kolvane3000" --verify-replay "$K3_SOAK_GAMES/$watched" | sed -n 's/^score \([0-9]*\) .*/\1/p')
export K3_SOAK_STATUS="$WORK/watch-status"
# Waits up to $2 seconds until the shell arithmetic $1 holds over the published state.
published_state=""
wait_published() {
  local deadline=$((SECONDS + $2))
  while :; do
    published_state=$("$STATUS_BIN" "$K3_SOAK_STATUS" 2>/dev/null) || published_state=""
    if [ -n "$published_state" ] && (
      # shellcheck disable=SC2086
      declare $published_state
      (( $1 ))
    ); then return 0; fi
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the watcher ended while waiting for $1"
    [ "$SECONDS" -lt "$deadline" ] || fail "waited $2 s for $1 while watching $watched (last: $published_state)"
    sleep 0.05
  done
}
published() { (declare $published_state; echo "${!1}"); }
( cd "$WORK" && exec ./kolvane3000 windowed --replay "games/$watched" ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
PROGRAM_PID=$!
wait_published "replay_mode == 2 && pictures > 0 && window_id != 0" 120
window=$(published window_id)
keys_before=$(published keys)
tries=0
until (declare $published_state; (( keys > keys_before ))); do
  tries=$((tries + 1))
  [ "$tries" -le 50 ] || fail "the watcher never took the key 8"
  xdotool windowfocus --sync "$window" key 8 2>/dev/null || true
  wait_published "replay_mode == 2" 30
  sleep 0.2
  published_state=$("$STATUS_BIN" "$K3_SOAK_STATUS")
done
wait_published "replay_progress != 0" 600
(declare $published_state; (( replay_progress == 1 ))) || fail "the watched $watched stopped: $(cat "$WORK/stderr.txt")"
[ "$(published score)" = "$watched_score" ] || fail "the watched $watched ended at $(published score), verified $watched_score"
xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
watch_status=0
for _ in $(seq 1 100); do
  kill -0 "$PROGRAM_PID" 2>/dev/null || break
  sleep 0.1
done
wait "$PROGRAM_PID" || watch_status=$?
PROGRAM_PID=""
[ "$watch_status" -eq 0 ] || fail "the watcher ended with status $watch_status"
echo "soak: $watched watched at 8x to its end, score $watched_score"
echo "PASS: soak of $SECONDS_TO_RUN s"
