#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A settings file the screen cannot honour does not make the game unusable: a random file's huge
# window size is read as the desktop size (and saved so), and a stored full-screen size the
# screen does not offer (Xvfb offers one mode only) shows the warning, plays on in a window of
# the desktop size and saves a window, so the next start opens one without the warning.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

CFG="$E2E_DIR/Kolvane3000.cfg"
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
on_disk() { od -An -t d4 -N8 "$CFG" | xargs; }                 # width and height as stored
fullscreen_on_disk() { od -An -t u1 -j8 -N1 "$CFG" | xargs; }
screen_size() { xdpyinfo | awk '/dimensions:/ && !done { sub("x", " ", $2); print $2; done = 1 }'; }
window_size() { xwininfo -id "$E2E_WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
stop_program() {
  kill -TERM "$E2E_PID"
  e2e_wait_exit || e2e_fail "exit status $? after SIGTERM"
}
# The window the program drew its first picture in, at the size it keeps for the settings.
expect_window() {
  e2e_wait_for "a window of $desktop ($1)" "window_width == ${desktop% *} && window_height == ${desktop#* }"
  [ "$(window_size)" = "$desktop" ] || e2e_fail "window $(window_size) ($1), not the desktop's $desktop"
}
desktop=$(screen_size)

# 68 random bytes, among them a window of 19877 x 12325 and a set full-screen byte.
{ le32 19877; le32 12325; printf '\xd3\x5e\x91\x0c'; printf '\x8f\x2a\x77\x41\xe0\x13\x6b\xc4'
  for v in 2887401985 104 77 3405691582 2147483745 11 2147483653 9 64 2147483650 7 2147483651; do le32 "$v"; done
} > "$CFG"
[ "$(stat -c %s "$CFG")" -eq 68 ] || e2e_fail "the test's file is not 68 bytes"
e2e_start
expect_window "huge size read"
stop_program
[ "$(on_disk)" = "$desktop" ] || e2e_fail "saved size $(on_disk), not the desktop's $desktop"

# Full screen at 800 x 600, which this screen does not offer.
{ le32 800; le32 600; printf '\x01\x00\x00\x00'; le32 192; le32 255
  for v in 100 102 103 101 2147483745 2147483763 2147483648 2147483649 2147483651 1 2 4; do le32 "$v"; done
} > "$CFG"
e2e_launch
e2e_dismiss_box glQORB
e2e_wait_window
expect_window "after the warning"
grep -q "Could not find Fullscreen Mode" "$E2E_DIR/stderr.txt" || e2e_fail "the warning's text"
stop_program
[ "$(fullscreen_on_disk)" = "0" ] || e2e_fail "full screen still saved"
[ "$(on_disk)" = "$desktop" ] || e2e_fail "saved size $(on_disk) after the warning"

# The next start opens the window without a warning.
e2e_start
# The warning comes before the window: with the first picture drawn, none came.
[ -z "$(e2e_find_box glQORB)" ] || e2e_fail "the warning again at the next start"
expect_window "at the next start"
stop_program
e2e_pass
