#!/usr/bin/env bash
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

( cd "$E2E_DIR" && exec ./kolvane3000 windowed ) >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
E2E_PID=$!
# Dismiss the message box when it comes: it is the window captioned "kolvane 3000".
for _ in $(seq 1 100); do
  kill -0 "$E2E_PID" 2>/dev/null || break
  box=$(xwininfo -root -tree 2>/dev/null | grep '"kolvane 3000"' | awk '{print $1}' | head -n 1 || true)
  if [ -n "$box" ]; then
    sleep 0.3
    e2e_shot message
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
  fi
  sleep 0.1
done
status=0
e2e_wait_exit || status=$?
[ "$status" -eq 0 ] || e2e_fail "exit status $status"
grep -q "Could not open mp3 for intro" "$E2E_DIR/stderr.txt" || e2e_fail "message not shown"
e2e_pass
