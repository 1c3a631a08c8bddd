#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game killed in the middle of writing the score table leaves the old table intact.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
shim="$(dirname "$E2E_READ_SCORES")/libe2e_kill_in_score_write.so"
[ -f "$shim" ] || e2e_fail "missing $shim"

# The old table: ten empty entries, so any score enters it.
head -c 120 /dev/zero > "$E2E_DIR/Kolvane3000.hi"
cp "$E2E_DIR/Kolvane3000.hi" "$E2E_DIR/old.hi"

LD_PRELOAD="$shim" e2e_start windowed
e2e_skip_intro
e2e_keys Return Return Return             # Start Game, 40 Level, All Music
e2e_wait_screen $SCREEN_PLAYING
e2e_drop_pieces 2
e2e_wait_for "points booked" "score > 0"
e2e_keys Escape
e2e_wait_screen $SCREEN_PAUSED
e2e_keys Down Return                      # " Quit"
e2e_wait_for "the name entry" "screen == SCREEN_SCORES && name_entry == 1"
e2e_type "KIL"
e2e_wait_for "the typed name" "name_length == 3"
e2e_key_nowait Return                     # stores and writes: killed half way
status=0
e2e_wait_exit || status=$?
[ "$status" -eq 137 ] || e2e_fail "expected the process to be killed, status $status"
ls "$E2E_DIR"/Kolvane3000.hi.?* >/dev/null 2>&1 || e2e_fail "the kill did not come during the write"
cmp -s "$E2E_DIR/Kolvane3000.hi" "$E2E_DIR/old.hi" || e2e_fail "the old score table was damaged"
"$E2E_READ_SCORES" "$E2E_DIR" | grep -q "name KIL" && e2e_fail "a half-written table was read"
e2e_pass
