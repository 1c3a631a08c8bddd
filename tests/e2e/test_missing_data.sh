#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A missing data file ends the program with its message and exit status 0. The message box is
# dismissed by the test; nothing waits on it.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# A Data/ with the pictures and samples but without the intro track.
rm "$E2E_DIR/Data"
mkdir -p "$E2E_DIR/Data/MP3"
real_data="$(dirname "$E2E_BIN")/Data"
ln -s "$real_data/GFX" "$E2E_DIR/Data/GFX"
ln -s "$real_data/Samples" "$E2E_DIR/Data/Samples"

e2e_launch windowed
e2e_wait_box "kolvane 3000"
e2e_shot message
e2e_dismiss_boxes_until_exit
status=0
e2e_wait_exit || status=$?
[ "$status" -eq 0 ] || e2e_fail "exit status $status"
grep -q "Could not open mp3 for intro" "$E2E_DIR/stderr.txt" || e2e_fail "message not shown"
e2e_pass
