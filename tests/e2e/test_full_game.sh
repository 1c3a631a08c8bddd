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
e2e_keys Return Return Return            # Start Game, 40 Level, All Music
e2e_wait_screen $SCREEN_PLAYING
e2e_shot playing
# Drop a few pieces, moving and turning each before it falls.
for _ in 1 2 3; do
  e2e_keys Left Up Right
  e2e_drop_pieces 1
done
e2e_wait_for "points booked" "score > 0"
e2e_shot played
e2e_keys Escape
e2e_wait_screen $SCREEN_PAUSED
e2e_shot paused
e2e_keys Down Return                     # " Quit"
e2e_wait_for "the name entry" "screen == SCREEN_SCORES && name_entry == 1"
e2e_shot name_entry
e2e_type "ZED"
e2e_wait_for "the typed name" "name_length == 3"
e2e_keys Return
e2e_wait_for "the name stored" "name_entry == 0"
e2e_shot scores
e2e_keys space                           # back to the menu
e2e_wait_screen $SCREEN_MENU
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $? after SIGTERM"

table=$("$E2E_READ_SCORES" "$E2E_DIR")
echo "$table"
echo "$table" | grep -q "name ZED" || e2e_fail "the typed name is not in the score file"
score=$(echo "$table" | grep "name ZED" | awk '{print $2}')
[ "$score" -gt 0 ] || e2e_fail "stored score is $score"
e2e_pass
