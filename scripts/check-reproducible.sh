#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Do two builds of the Debian packages come out byte for byte the same? Clones the committed
# project twice, into directories of different names and depths, and builds each with
# dpkg-buildpackage at a different time, with a different umask, locale and time zone; then
# compares the .debs' SHA-256 and, where they differ, lets diffoscope say why.
# Not part of the test command: two full builds, each running the asset generator, take
# several minutes of both cores. Run it by hand after a change to the build or the generator:
#   scripts/check-reproducible.sh [WORK-DIR]     (default: a new directory under /tmp, kept)
# DEB_BUILD_OPTIONS for both builds: REPRO_BUILD_OPTIONS (default "nocheck": the tests do not
# change what is packaged, and leaving them out halves the time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in git dpkg-buildpackage sha256sum; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=${1:-$(mktemp -d /tmp/kolvane3000-repro.XXXXXX)}
mkdir -p "$work" && work=$(cd "$work" && pwd)
options=${REPRO_BUILD_OPTIONS:-nocheck}
commit=$(git -C "$root" rev-parse HEAD)
echo "checking $commit in $work"

# build NAME DIRECTORY UMASK LOCALE TZ
build() {
  local name=$1 dir=$2 mask=$3 locale=$4 zone=$5
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  git clone -q "$root" "$dir"
  git -C "$dir" checkout -q "$commit"
  local start=$(date +%s)
  ( cd "$dir" && umask "$mask" && exec env -u K3_DATA_SEED -u LANGUAGE LC_ALL="$locale" LANG="$locale" \
      TZ="$zone" DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc ) >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; echo "FAIL: build $name (log: $work/$name.log)" >&2; exit 1; }
  echo "build $name: $(( $(date +%s) - start )) s in $dir (umask $mask, $locale, $zone)"
  mkdir -p "$work/$name-debs"
  mv "$(dirname "$dir")"/*.deb "$work/$name-debs/"
}

build first "$work/a/kolvane3000" 0022 C.UTF-8 UTC
# A minute later at least, so that every clock-derived stamp would differ.
build second "$work/bb/deeper/path/kolvane3000" 0002 POSIX Pacific/Kiritimati

status=0
for deb in "$work"/first-debs/*.deb; do
  name=$(basename "$deb")
  other="$work/second-debs/$name"
  a=$(sha256sum "$deb" | cut -d' ' -f1)
  if [ ! -f "$other" ]; then
    echo "DIFFERENT: $name only in the first build"; status=1; continue
  fi
  b=$(sha256sum "$other" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same      $a  $name"
  else
    echo "DIFFERENT $a / $b  $name"
    status=1
    if command -v diffoscope >/dev/null; then
      diffoscope --text "$work/$name.diffoscope.txt" "$deb" "$other" >/dev/null 2>&1 || true
      echo "  diffoscope: $work/$name.diffoscope.txt"; head -n 40 "$work/$name.diffoscope.txt" | sed 's/^/  /'
    fi
  fi
done
for other in "$work"/second-debs/*.deb; do
  [ -f "$work/first-debs/$(basename "$other")" ] || { echo "DIFFERENT: $(basename "$other") only in the second build"; status=1; }
done
[ "$status" -eq 0 ] && echo "Reproducible: every .deb is the same in both builds." || echo "NOT reproducible."
exit "$status"
