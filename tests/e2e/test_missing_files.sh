#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every data file that start-up or the first track change opens, missing in turn: its exact
# message on stderr, exit status 0, and the score table untouched. Also: no audio device, and
# garbage settings and score files (the game runs).
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
real_data="$(cd "$(dirname "$E2E_BIN")" && pwd)/Data"

# A private Data/ of links to the real files, so one can be taken away.
make_data_without() {
  rm -rf "$E2E_DIR/Data"
  cp -rs "$real_data" "$E2E_DIR/Data"      # one process: a file at a time took a minute when busy
  rm -f "$E2E_DIR/Data/.complete"
  [ "$1" = none ] || rm "$E2E_DIR/Data/$1"
}

# Runs the program (with optional key presses to start a game), dismisses the message box,
# and checks the message, the exit status and the score file.
expect_message() {
  local message=$1 start_game=$2
  head -c 120 /dev/zero > "$E2E_DIR/Kolvane3000.hi"
  e2e_launch windowed
  if [ "$start_game" = yes ]; then
    e2e_skip_intro
    e2e_keys Return Return                # Start Game, 40 Level
    # All Music starts the game, whose first track change stops at the missing file: the key
    # never comes back from the message box, so nothing waits for it.
    e2e_key_nowait Return
  fi
  e2e_dismiss_boxes_until_exit
  local status=0
  e2e_wait_exit || status=$?
  [ "$status" -eq 0 ] || e2e_fail "exit status $status for: $message"
  grep -qxF "kolvane 3000: $message" "$E2E_DIR/stderr.txt" || e2e_fail "expected message: $message"
  cmp -s "$E2E_DIR/Kolvane3000.hi" <(head -c 120 /dev/zero) || e2e_fail "score file changed ($message)"
  echo "ok: $message"
}

cp "$E2E_BIN" "$E2E_DIR/kolvane3000"
intro=$(cd "$real_data" && ls MP3 | grep '^00-')
track1=$(cd "$real_data" && ls MP3 | grep '^01-')

# Start-up, in its order.
make_data_without "MP3/$intro";              expect_message "Could not open mp3 for intro" no
for i in 1 2 3 4 5; do
  make_data_without "Samples/0/gltch0$i.mp3"; expect_message "Could not open Data/Samples/0/gltch0$i.mp3" no
done
for s in se28 se29 se40 seV8 se30 seV19; do
  make_data_without "Samples/$s.mp3";        expect_message "Could not open Data/Samples/$s.mp3" no
done
make_data_without "GFX/lvl00.jpg";           expect_message "Could not open lvl00.jpg" no

# The first track change when a game starts.
make_data_without "MP3/$track1";             expect_message "Could not open mp3 for artist 1" yes
for s in sfx line rot gameover levelup quadro blocked powerbar; do
  make_data_without "Samples/1/$s.mp3";      expect_message "Could not open Data/Samples/1/$s.mp3" yes
done

# No audio device at all.
make_data_without "none"
SDL_AUDIODRIVER=no_such_driver expect_message "Could not init audio" no

# A missing picture other than the first level picture has no message of its own: the game
# starts with a blank picture in its place.
# (The logo, the intro's first picture: it shows blank, and the intro goes on to the menu.)
make_data_without "GFX/Qorb.jpg"
e2e_start windowed
e2e_skip_intro
e2e_alive
kill "$E2E_PID"
e2e_wait_exit || true
make_data_without "none"

# Garbage and short settings and score files: the game starts and runs.
head -c 13 /dev/urandom > "$E2E_DIR/Kolvane3000.cfg"
head -c 77 /dev/urandom > "$E2E_DIR/Kolvane3000.hi"
printf '\x00\x04\x00\x00\x00\x03\x00\x00\x00' > "$E2E_DIR/Kolvane3000.cfg"   # 1024 x 768, windowed cut short
e2e_start windowed
e2e_skip_intro
e2e_alive
e2e_shot garbage_files
e2e_pass
