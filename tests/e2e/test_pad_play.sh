#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game played with a pad through the real program: a scripted virtual pad (no hardware)
# starts a game from the intro, moves and drops pieces; pulled out, it pauses the game; a pad
# plugged in next chooses " Quit"; the name typed at the score table reaches the score file.
# The game's kept replay (pad polls, the pause of the unplugging, the pad's quit) verifies
# headless to the table's score, and watched in a smaller window at 8x it ends as recorded.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# The same observed program with a thread standing in for the player's hands on a pad.
cp "$(dirname "$E2E_READ_SCORES")/e2e_pad_player" "$E2E_DIR/kolvane3000"
# Ten empty entries (all-zero bytes scramble to themselves): any score enters the table.
head -c 120 /dev/zero > "$E2E_DIR/Kolvane3000.hi"

# Waits up to $2 seconds for the pad player to report $1.
wait_report() {
  local deadline=$(( $(e2e_now_ms) + $2 * 1000 ))
  until grep -q "pad player: $1" "$E2E_DIR/stdout.txt"; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "program ended while waiting for: $1"
    if grep -q "pad player: FAILED" "$E2E_DIR/stdout.txt" || [ "$(e2e_now_ms)" -ge "$deadline" ]; then
      e2e_read_status
      cat "$E2E_DIR/stdout.txt" >&2
      e2e_fail "the pad player never reported: $1"
    fi
    sleep "$E2E_POLL"
  done
}

e2e_start windowed
wait_report "pad plugged in" 60
wait_report "game started" 120
e2e_shot playing
wait_report "unplugged, game paused" 180
e2e_shot paused
wait_report "at the score table" 60
e2e_wait_for "the name entry" "screen == SCREEN_SCORES && name_entry == 1"
e2e_type "PAD"
e2e_wait_for "the typed name" "name_length == 3"
e2e_keys Return
e2e_wait_for "the name stored" "name_entry == 0"
e2e_shot scores
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $? after SIGTERM"

table=$("$E2E_READ_SCORES" "$E2E_DIR")
echo "$table"
echo "$table" | grep -q "name PAD" || e2e_fail "the typed name is not in the score file"
score=$(echo "$table" | grep "name PAD" | awk '{print $2}')
[ "$score" -gt 0 ] || e2e_fail "the pad's game scored $score"

replay="$E2E_DIR/Kolvane3000-01.replay"
[ -s "$replay" ] || e2e_fail "the pad's game left no replay with its entry"
echo "replay of the pad's game: $(stat -c %s "$replay") bytes"
out=$("$E2E_DIR/kolvane3000" --verify-replay "$replay") || e2e_fail "the pad's replay does not verify: $out"
echo "$out"
echo "$out" | grep -q "^score $score " || e2e_fail "verify's score is not the table's $score"

# Watched by the plain observed program (no scripted hands) in a window of another size.
cp "$E2E_BIN" "$E2E_DIR/kolvane3000"
python3 - "$E2E_DIR/Kolvane3000.cfg" <<'PY'
import struct, sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
b[0:8] = struct.pack('<ii', 512, 384)
open(p, 'wb').write(bytes(b))
PY
e2e_start windowed --replay Kolvane3000-01.replay
e2e_wait_for "the replay playing" "replay_mode == 2 && screen == SCREEN_PLAYING && pictures > 10"
e2e_keys 8
e2e_wait_for "the replay's end" "replay_progress != 0" 180
e2e_shot replay_end
e2e_holds "replay_progress == 1" || e2e_fail "the watched pad game did not end as recorded"
e2e_holds "score == $score" || e2e_fail "the watched pad game ended with another score"
e2e_keys Escape
e2e_wait_exit || e2e_fail "watching did not end with status 0"
e2e_pass
