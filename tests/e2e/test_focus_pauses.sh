#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Another window taking the keyboard focus pauses a running game, as Escape would, and leaves
# the menu alone; the focus coming back resumes nothing; a focus that follows the pointer
# (X's PointerRoot, as with no window manager) pauses nothing. Xvfb runs no window manager:
# xdotool sets the focus itself, as a window manager would on a click.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/desktop_lib.sh"
desktop_setup

OTHER_PID=""
cleanup() {
  if [ -n "$OTHER_PID" ]; then kill "$OTHER_PID" 2>/dev/null || true; fi
  e2e_cleanup
}
trap cleanup EXIT

e2e_start windowed
wait_pictures 10 60

# Another program's window.
xmessage -title k3-other-window "another program" &
OTHER_PID=$!
deadline=$(( SECONDS + 20 ))
other=""
while [ -z "$other" ]; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the other window never appeared"
  other=$(xdotool search --name '^k3-other-window$' 2>/dev/null | head -n 1 || true)
  sleep 0.1
done

to_menu
xdotool windowfocus --sync "$other" || e2e_fail "could not focus the other window"
wait_pictures 10 30
[ "$(screen)" = "$SCREEN_MENU" ] || e2e_fail "the menu changed when the focus left (screen $(screen))"

start_game
wait_pictures 5 30
xdotool windowfocus --sync "$other" || e2e_fail "could not focus the other window"
wait_screen "$SCREEN_PAUSED" 5
e2e_shot paused

xdotool windowfocus --sync "$E2E_WID" || e2e_fail "could not focus the game again"
wait_pictures 10 30
[ "$(screen)" = "$SCREEN_PAUSED" ] || e2e_fail "the focus coming back resumed the game"

xdotool windowfocus --sync "$E2E_WID" key Escape || e2e_fail "key Escape"
wait_screen "$SCREEN_PLAYING" 5
# Window 1 is X's PointerRoot: the keys go wherever the pointer is, which may be the game.
xdotool windowfocus 1 || e2e_fail "could not hand the focus to the pointer"
wait_pictures 10 30
[ "$(screen)" = "$SCREEN_PLAYING" ] || e2e_fail "a focus that follows the pointer paused the game"
e2e_pass
