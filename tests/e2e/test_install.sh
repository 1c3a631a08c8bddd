#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` gives a game that starts from any directory: the command in games, Data/
# beside the program, the desktop entry, the software-centre data, the icons and the manual.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

build_dir=$(dirname "$E2E_BIN")
prefix="$E2E_DIR/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || e2e_fail "install failed"
[ -x "$prefix/games/kolvane3000" ] || e2e_fail "no command in games"
[ -f "$prefix/share/applications/kolvane3000.desktop" ] || e2e_fail "no desktop entry"
grep -q "Categories=Game;BlocksGame;" "$prefix/share/applications/kolvane3000.desktop" || e2e_fail "categories"
for size in 48 64 128 256; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/kolvane3000.png" ] || e2e_fail "no $size pixel icon"
done
[ ! -e "$prefix/lib/kolvane3000/Data/icons" ] || e2e_fail "the icons are not the game's data"
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || e2e_fail "no metainfo"
[ -f "$prefix/share/man/man6/kolvane3000.6.gz" ] || e2e_fail "no manual page"
"$prefix/games/kolvane3000" --version | grep -q "kolvane 3000" || e2e_fail "--version"
"$prefix/games/kolvane3000" --help | grep -q "windowed" || e2e_fail "--help"

# Started from elsewhere, with its settings in the per-user directory when it may not write
# beside itself: here a directory stands where the settings file would go.
mkdir -p "$E2E_DIR/elsewhere" "$E2E_DIR/xdg"
lib_dir=$(dirname "$(readlink -f "$prefix/games/kolvane3000")")
mkdir "$lib_dir/Kolvane3000.cfg" "$lib_dir/Kolvane3000.hi"
printf 'reduced_flash 0\nnotice_shown 1\n' >"$lib_dir/Kolvane3000.flash"   # no first-start notice
( cd "$E2E_DIR/elsewhere" && XDG_DATA_HOME="$E2E_DIR/xdg" exec "$prefix/games/kolvane3000" windowed ) \
  >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
E2E_PID=$!
# The installed program publishes nothing: it has started once its window shows the intro.
e2e_wait_lit_window "$E2E_PID"
e2e_shot installed
# Ended as a logout ends it: it leaves through its exit handlers and saves.
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $?"
[ -f "$E2E_DIR/xdg/kolvane3000/Kolvane3000.cfg" ] || e2e_fail "settings not in the per-user directory"
[ -f "$E2E_DIR/xdg/kolvane3000/Kolvane3000.hi" ] || e2e_fail "scores not in the per-user directory"
e2e_pass
