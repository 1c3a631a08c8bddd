#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A first start shows the photosensitivity notice before the intro; its answer and the options
# page's reduced-flash row are kept in Kolvane3000.flash across starts, and the word "calm"
# turns the mode on from the command line.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
FLASH="$E2E_DIR/Kolvane3000.flash"
rm -f "$FLASH"   # lib.sh answers the notice for every other test

# Waits up to five seconds for the file to say what is asked.
wait_flash_file() {
  for _ in $(seq 1 50); do
    [ -f "$FLASH" ] && grep -qx "reduced_flash $1" "$FLASH" && grep -qx "notice_shown $2" "$FLASH" && return 0
    sleep 0.1
  done
  e2e_fail "the flash file does not say reduced_flash $1 notice_shown $2: $(cat "$FLASH" 2>/dev/null || echo missing)"
}

e2e_start windowed
e2e_wait_for "the notice shown" "screen == 5 && pictures > 2"
e2e_shot notice
[ ! -e "$FLASH" ] || e2e_fail "the notice was answered before any key"
e2e_keys 0.3 Down Up Return               # "Fewer Flashes" again, chosen
wait_flash_file 1 1

# Through the intro to the options page; back out and quit: the choice stands.
e2e_skip_intro
e2e_keys 0.3 Down Return Up               # " Options", then the row above "  Res."
e2e_shot options
e2e_keys 0.2 Down Down Down Down Down Down Return   # "      Back"
e2e_keys 0.3 Down Down Down Return        # "   Quit"
e2e_wait_exit || e2e_fail "exit status $?"
wait_flash_file 1 1

# The next start shows no notice (the usual intro skips reach the menu) and still has the mode:
# Enter on the row switches it off, which is saved at once.
e2e_start windowed
e2e_skip_intro
e2e_keys 0.3 Down Return Up Return
wait_flash_file 0 1
e2e_keys 0.2 Down Down Down Down Down Down Return
e2e_keys 0.3 Down Down Down Return
e2e_wait_exit || e2e_fail "exit status $?"
wait_flash_file 0 1

# The command-line word turns the mode on and counts as the notice's answer.
rm -f "$FLASH"
e2e_start windowed calm
wait_flash_file 1 1
e2e_skip_intro                            # no notice: the intro's skips reach the menu
e2e_keys 0.3 Down Down Down Return        # "   Quit"
e2e_wait_exit || e2e_fail "exit status $?"
wait_flash_file 1 1
e2e_pass
