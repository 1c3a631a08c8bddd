#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it: `cpack -G DEB` makes it, lintian finds no error and
# the desktop validators pass on what it installs; `apt-get install ./…deb` installs it, the
# installed game started by an ordinary user from another directory shows its first picture and
# keeps its settings in that user's directory; `apt-get remove` takes it all away again.
# It installs a system package, so it runs as root, one run at a time on the machine, and
# refuses to touch a kolvane3000 package that was installed by hand.
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

build_dir=$(dirname "$E2E_BIN")
for tool in cpack dpkg-deb dpkg-shlibdeps apt-get lintian desktop-file-validate appstreamcli setpriv flock; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ "$(id -u)" -eq 0 ] || e2e_fail "installing a package needs root"

exec 9>/var/lock/kolvane3000-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' kolvane3000 2>/dev/null | grep -q "install ok installed"; then
  e2e_fail "a kolvane3000 package is installed on this machine already: remove it first"
fi
installed=""
remove_package() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kolvane3000 >/dev/null 2>&1 || true
  fi
  e2e_cleanup
}
trap remove_package EXIT

# ---- build and check the package ------------------------------------------------------------
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$E2E_DIR/pkg" >"$E2E_DIR/cpack.txt" 2>&1 ||
  { cat "$E2E_DIR/cpack.txt" >&2; e2e_fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$(ls "$E2E_DIR"/pkg/kolvane3000_*_"$arch".deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || e2e_fail "no kolvane3000_<version>_$arch.deb in: $(ls "$E2E_DIR/pkg")"
[[ "$(basename "$deb")" =~ ^kolvane3000_[0-9][0-9.]*_${arch}\.deb$ ]] || e2e_fail "package name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || e2e_fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libmpg123 libjpeg62-turbo libglut; do
  [[ "$depends" == *"$lib"* ]] || e2e_fail "Depends lacks $lib: $depends"
done
lintian --fail-on error "$deb" >"$E2E_DIR/lintian.txt" 2>&1 ||
  { cat "$E2E_DIR/lintian.txt" >&2; e2e_fail "lintian reports errors"; }
cat "$E2E_DIR/lintian.txt"

# ---- install it as a user would ---------------------------------------------------------------
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$E2E_DIR/apt.txt" 2>&1 ||
  { cat "$E2E_DIR/apt.txt" >&2; e2e_fail "apt-get install failed"; }
[ -x /usr/games/kolvane3000 ] || e2e_fail "no command in /usr/games"
[ -d /usr/lib/kolvane3000/Data/GFX ] || e2e_fail "no Data/ beside the program"
desktop-file-validate /usr/share/applications/kolvane3000.desktop || e2e_fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/example.kolvane3000.Kolvane3000.metainfo.xml || e2e_fail "metainfo"
for size in 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/kolvane3000.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || e2e_fail "icon $icon"
done
man -w kolvane3000 | grep -q "man6/kolvane3000.6" || e2e_fail "no manual page in section 6"
man -P cat kolvane3000 2>/dev/null | grep -q "Kolvane3000.cfg" || e2e_fail "the manual page does not name the files"

# An ordinary user, in a directory of their own, with a home of their own: the program's
# directory is not theirs to write, so the settings must go to ~/.local/share/kolvane3000.
chmod 755 "$E2E_DIR"
home="$E2E_DIR/home"
mkdir -p "$home/elsewhere"
chown -R nobody:nogroup "$home"
cp "${XAUTHORITY:-$HOME/.Xauthority}" "$E2E_DIR/xauthority" 2>/dev/null || true
chmod 644 "$E2E_DIR/xauthority" 2>/dev/null || true
( cd "$home/elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" XAUTHORITY="$E2E_DIR/xauthority" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/games/kolvane3000 windowed ) \
  >"$E2E_DIR/stdout.txt" 2>"$E2E_DIR/stderr.txt" &
E2E_PID=$!
for _ in $(seq 1 100); do
  E2E_WID=$(xdotool search --name "^${E2E_TITLE}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$E2E_WID" ] && break
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the installed game ended early"
  sleep 0.1
done
[ -n "$E2E_WID" ] || e2e_fail "the installed game opened no window"
# The first picture: the intro's planet and words, lit pixels on black (a share of bright
# pixels, so a blank or black window does not pass).
bright=0
for _ in $(seq 1 20); do
  sleep 0.5
  import -window "$E2E_WID" "$E2E_DIR/first.png" 2>/dev/null || continue
  bright=$(convert "$E2E_DIR/first.png" -colorspace Gray -threshold 40% -format '%[fx:mean]' info:)
  awk -v b="$bright" 'BEGIN { exit !(b > 0.003) }' && break
done
cp "$E2E_DIR/first.png" "$E2E_OUT/${E2E_NAME}-first.png" 2>/dev/null || true
awk -v b="$bright" 'BEGIN { exit !(b > 0.003) }' || e2e_fail "no first picture (bright share $bright)"
# Ended as a logout ends it: it still leaves through its exit handlers and saves.
kill -TERM "$E2E_PID"
e2e_wait_exit || e2e_fail "exit status $?"
[ -s "$home/.local/share/kolvane3000/Kolvane3000.cfg" ] || e2e_fail "settings not in the per-user directory"
[ -s "$home/.local/share/kolvane3000/Kolvane3000.hi" ] || e2e_fail "scores not in the per-user directory"
[ ! -e /usr/lib/kolvane3000/Kolvane3000.cfg ] || e2e_fail "settings written beside the installed program"
[ ! -e "$home/elsewhere/Kolvane3000.cfg" ] || e2e_fail "settings written in the current directory"

# ---- and away again ---------------------------------------------------------------------------
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kolvane3000 >"$E2E_DIR/apt.txt" 2>&1 ||
  { cat "$E2E_DIR/apt.txt" >&2; e2e_fail "apt-get remove failed"; }
installed=""
for path in /usr/games/kolvane3000 /usr/lib/kolvane3000 /usr/share/applications/kolvane3000.desktop \
            /usr/share/icons/hicolor/48x48/apps/kolvane3000.png /usr/share/man/man6/kolvane3000.6.gz; do
  [ ! -e "$path" ] || e2e_fail "$path is left after removal"
done
e2e_pass
