#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tests/e2e/test_replay.sh: a game played through the real program (moves, turns, drops, a hard
# drop, a pause and a resume, a quit) is recorded and kept with its score-table entry; the kept
# replay verifies headless, a damaged copy and one of other rules are refused (the latter with
# its message, by the verifier and the watcher), and the replay is watched in a window of
# another size (a screenshot of the replay screen goes to the test output) without writing the
# settings or the score table.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

head -c 120 /dev/zero > "$E2E_DIR/Kolvane3000.hi"

# Waits up to $2 seconds for the file $1.
wait_for_file() {
  local deadline=$(( $(e2e_now_ms) + $2 * 1000 ))
  until [ -s "$1" ]; do
    e2e_alive
    [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no $1 after $2 s"
    sleep "$E2E_POLL"
  done
}

# Drop and Special together: a hard drop, which waits until the piece has fallen below the top.
hard_drop() {
  local landed
  e2e_read_status
  landed=$(e2e_value pieces_locked)
  e2e_press "Down and s" key Down s
  e2e_wait_for "the hard-dropped piece to land" "pieces_locked > $landed"
}

e2e_start windowed
e2e_skip_intro
e2e_keys Return Return Return           # Start Game, 40 Level, All Music
e2e_wait_screen $SCREEN_PLAYING
for _ in 1 2 3; do
  e2e_keys Left Up Right
  e2e_drop_pieces 1
  hard_drop
done
e2e_keys Escape                         # pause ...
e2e_wait_screen $SCREEN_PAUSED
e2e_keys Escape                         # ... and resume
e2e_wait_screen $SCREEN_PLAYING
e2e_keys Right Right a
e2e_drop_pieces 1
e2e_keys Escape
e2e_wait_screen $SCREEN_PAUSED
e2e_keys Down Return                    # " Quit": the game ends, its replay is written
e2e_wait_for "the name entry" "screen == SCREEN_SCORES && name_entry == 1"
wait_for_file "$E2E_DIR/Kolvane3000-last.replay" 30
e2e_type "REP"
e2e_wait_for "the typed name" "name_length == 3"
e2e_keys Return
wait_for_file "$E2E_DIR/Kolvane3000-01.replay" 30
cmp -s "$E2E_DIR/Kolvane3000-last.replay" "$E2E_DIR/Kolvane3000-01.replay" ||
  e2e_fail "the entry's replay is not the last game's"
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $? after SIGTERM"

size=$(stat -c %s "$E2E_DIR/Kolvane3000-01.replay")
echo "replay of the played game: $size bytes"
out=$("$E2E_DIR/kolvane3000" --verify-replay "$E2E_DIR/Kolvane3000-01.replay") ||
  e2e_fail "the kept replay does not verify: $out"
echo "$out"
echo "$out" | grep -q "every hash matched" || e2e_fail "verify said: $out"
table=$("$E2E_READ_SCORES" "$E2E_DIR")
score=$(echo "$table" | grep "name REP" | awk '{print $2}')
echo "$out" | grep -q "^score $score " || e2e_fail "verify's score is not the table's $score"

# A damaged copy is refused with a message and exit status 2.
cp "$E2E_DIR/Kolvane3000-01.replay" "$E2E_DIR/damaged.replay"
printf '\x55' | dd of="$E2E_DIR/damaged.replay" bs=1 seek=100 conv=notrunc 2>/dev/null
status=0
msg=$("$E2E_DIR/kolvane3000" --verify-replay "$E2E_DIR/damaged.replay" 2>&1) || status=$?
[ "$status" -eq 2 ] || e2e_fail "a damaged replay gave exit status $status: $msg"
echo "$msg" | grep -q "damaged" || e2e_fail "no clear message for a damaged replay: $msg"

# A replay made by a build with other rules (its rules' identity changed, its checksum made
# anew) is refused with the message, by the verifier and by the watcher, touching nothing.
python3 - "$E2E_DIR/Kolvane3000-01.replay" "$E2E_DIR/other_rules.replay" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[8] ^= 1
h = 1469598103934665603
for x in b[:-8]:
    h = ((h ^ x) * 1099511628211) & 0xffffffffffffffff
b[-8:] = struct.pack('<Q', h)
open(sys.argv[2], 'wb').write(bytes(b))
PY
status=0
msg=$("$E2E_DIR/kolvane3000" --verify-replay "$E2E_DIR/other_rules.replay" 2>&1) || status=$?
[ "$status" -eq 1 ] || e2e_fail "a replay of other rules gave exit status $status: $msg"
echo "$msg" | grep -q "recorded by a build with other game rules" || e2e_fail "no clear message for other rules: $msg"
before=$(md5sum "$E2E_DIR/Kolvane3000.cfg" "$E2E_DIR/Kolvane3000.hi")
e2e_launch windowed --replay other_rules.replay
status=0
e2e_wait_exit || status=$?
[ "$status" -eq 1 ] || e2e_fail "watching a replay of other rules gave exit status $status"
grep -q "cannot show the replay other_rules.replay: the replay was recorded by a build with other game rules" \
  "$E2E_DIR/stderr.txt" || e2e_fail "the watcher did not say why it refused the replay"
[ "$before" = "$(md5sum "$E2E_DIR/Kolvane3000.cfg" "$E2E_DIR/Kolvane3000.hi")" ] ||
  e2e_fail "refusing a replay wrote the settings or the score table"

# Watched in a smaller window than it was played in: the settings file and the score table
# stay as they are.
python3 - "$E2E_DIR/Kolvane3000.cfg" <<'PY'
import struct, sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
b[0:8] = struct.pack('<ii', 640, 480)
open(p, 'wb').write(bytes(b))
PY
before=$(md5sum "$E2E_DIR/Kolvane3000.cfg" "$E2E_DIR/Kolvane3000.hi")
e2e_start windowed --replay Kolvane3000-01.replay
e2e_wait_for "the replay playing" "replay_mode == 2 && screen == SCREEN_PLAYING && pictures > 30"
e2e_shot replay
e2e_keys 8                                # eight times as fast: the game ends soon after
e2e_wait_for "the replay's end" "replay_progress != 0" 180
e2e_alive
e2e_shot replay_end
e2e_holds "replay_progress == 1" || e2e_fail "the watched replay did not finish cleanly"
grep -q "does not match" "$E2E_DIR/stderr.txt" && e2e_fail "the watched replay did not match"
e2e_keys Escape                           # ends the program
e2e_wait_exit || e2e_fail "watching did not end with status 0"
after=$(md5sum "$E2E_DIR/Kolvane3000.cfg" "$E2E_DIR/Kolvane3000.hi")
[ "$before" = "$after" ] || e2e_fail "watching wrote the settings or the score table"
e2e_pass
