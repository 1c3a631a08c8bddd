#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Intro -> menu -> a 40-level game -> a few moves -> pause -> " Quit" -> name entry -> the score
# file on disk, read back as the next start reads it.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# A score table of ten empty entries (all-zero bytes scramble to themselves), so any score
# enters the table.
head -c 120 /dev/zero > "$E2E_DIR/Kolvane3000.hi"

e2e_start windowed
e2e_skip_intro
e2e_shot menu
e2e_keys 0.4 Return Return Return       # Start Game, 40 Level, All Music
sleep 1.0; e2e_alive
e2e_shot playing
# Drop a few pieces: push down repeatedly, move and turn between them.
for _ in 1 2 3; do
  e2e_keys 0.15 Left Up Right Down Down Down Down Down Down Down Down Down Down
done
sleep 2.5                                # let the pop-ups book their points
e2e_shot played
e2e_keys 0.5 Escape
e2e_shot paused
e2e_keys 0.4 Down Return                 # " Quit"
sleep 1.0; e2e_alive
e2e_shot name_entry
e2e_type "ZED"
e2e_keys 0.5 Return
e2e_shot scores
e2e_keys 0.5 space                        # back to the menu
e2e_alive
kill -TERM "$E2E_PID" 2>/dev/null || true
sleep 0.5

table=$("$E2E_READ_SCORES" "$E2E_DIR")
echo "$table"
echo "$table" | grep -q "name ZED" || e2e_fail "the typed name is not in the score file"
score=$(echo "$table" | grep "name ZED" | awk '{print $2}')
[ "$score" -gt 0 ] || e2e_fail "stored score is $score"
e2e_pass
