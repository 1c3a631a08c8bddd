#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Options changed in the menu reach the settings file when the program exits through " Quit".
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

e2e_start windowed
e2e_skip_intro
e2e_keys Down Return                      # " Options"
e2e_keys Down Down                        # "  Music Vol."
e2e_keys Left Left Left Left Left         # 192 -> 187
e2e_keys Down                             # "  Total Vol."
e2e_keys Left Left Left                   # 255 -> 252
e2e_wait_for "the volumes set" "music_volume == 187 && sfx_volume == 252" 5
e2e_shot options
e2e_keys Down Down Return                 # "      Back"
e2e_keys Down Down Down                   # "   Quit"
e2e_key_nowait Return                     # the program ends in the key's callback
e2e_wait_exit || e2e_fail "exit status $?"

settings=$("$E2E_READ_SCORES" "$E2E_DIR" | grep '^settings')
echo "$settings"
echo "$settings" | grep -q "fullscreen 0 music 187 sfx 252" || e2e_fail "settings not saved: $settings"

# Ended from outside (SIGTERM, as at a logout), the game still saves its settings.
e2e_start windowed
e2e_skip_intro
e2e_keys Down Return                      # " Options"
e2e_keys Down Down                        # "  Music Vol."
e2e_keys Right Right                      # 187 -> 189
e2e_wait_for "the volume set" "music_volume == 189" 5
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $? after SIGTERM"
settings=$("$E2E_READ_SCORES" "$E2E_DIR" | grep '^settings')
echo "$settings" | grep -q "music 189 sfx 252" || e2e_fail "settings not saved on SIGTERM: $settings"
e2e_pass
