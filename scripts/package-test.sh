#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package stage of the test command: dpkg-buildpackage builds the source and binary
# packages from a copy of the project's files, lintian --pedantic finds no error and no warning
# in them, and the package's autopkgtest runs against the built .debs (the null runner installs
# them on this machine, so this stage runs as root, one run at a time, and removes them again).
#   scripts/package-test.sh [OUT-DIR]     the packages and logs stay in OUT-DIR (default: a
#                                         temporary directory, removed afterwards)
# The build skips the tests (nocheck: the test command has just run them all) and copies the
# test build's Data/ instead of running the asset generator when that Data/ was made from the
# same generator sources (K3_DATA_SEED, default build/Data; the build checks the fingerprint).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
for tool in dpkg-buildpackage dh lintian autopkgtest flock; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ "$(id -u)" -eq 0 ] || { echo "autopkgtest installs the packages: run this stage as root" >&2; exit 1; }

exec 9>/var/lock/kolvane3000-package-test.lock
flock 9
if [ $# -ge 1 ]; then
  out=$(mkdir -p "$1" && cd "$1" && pwd)
  keep=yes
else
  # Always the same directory (the lock makes it this run's): the compiler cache, when the
  # test command offers one, then finds the same paths in the same build flags every run.
  out=${TMPDIR:-/tmp}/kolvane3000-package
  rm -rf "$out" && mkdir -p "$out"
  keep=""
fi
installed_by_hand=""
for p in kolvane3000 kolvane3000-data; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    installed_by_hand+=" $p"
  fi
done
[ -z "$installed_by_hand" ] || { echo "installed on this machine already:$installed_by_hand; remove first" >&2; exit 1; }
finish() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kolvane3000 kolvane3000-data >/dev/null 2>&1 || true
  [ -n "$keep" ] || rm -rf "$out"
}
trap finish EXIT

# ---- build: the tracked files (and new ones not ignored), as a clean clone would have them ----
version=$(dpkg-parsechangelog -S Version)
src="$out/kolvane3000-$version"
rm -rf "$src" && mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  (while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
  tar --null -T - -cf - | tar -xf - -C "$src"
seed=${K3_DATA_SEED:-$root/build/Data}
start=$(date +%s)
# gzip instead of dpkg-deb's xz for this test build only: the data are MP3, JPEG and PNG already,
# and xz takes about 2.5 min of CPU on them to save under 1%.
( cd "$src" && K3_DATA_SEED="$seed" DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DPKG_DEB_COMPRESSOR_TYPE=gzip \
    dpkg-buildpackage -us -uc ) >"$out/build.log" 2>&1 ||
  { tail -n 60 "$out/build.log" >&2; echo "FAIL: dpkg-buildpackage (log: $out/build.log)" >&2; exit 1; }
grep -E "Reusing|Not reusing" "$out/build.log" || true
echo "package build: $(( $(date +%s) - start )) s"
arch=$(dpkg --print-architecture)
changes="$out/kolvane3000_${version}_${arch}.changes"
[ -f "$changes" ] || { echo "FAIL: no $changes" >&2; exit 1; }

# ---- lintian, pedantic: no error, no warning -------------------------------------------------
start=$(date +%s)
lintian --pedantic -I --fail-on error,warning "$changes" >"$out/lintian.txt" 2>&1 ||
  { cat "$out/lintian.txt" >&2; echo "FAIL: lintian" >&2; exit 1; }
cat "$out/lintian.txt"
echo "lintian: $(( $(date +%s) - start )) s"

# ---- autopkgtest on the built packages ---------------------------------------------------------
start=$(date +%s)
autopkgtest --output-dir "$out/autopkgtest" "$changes" -- null >"$out/autopkgtest.log" 2>&1 || {
  cat "$out/autopkgtest.log" >&2
  for f in "$out"/autopkgtest/*-stdout "$out"/autopkgtest/*-stderr; do
    [ ! -s "$f" ] || { echo "--- ${f##*/}:" >&2; cat "$f" >&2; }
  done
  echo "FAIL: autopkgtest" >&2
  exit 1
}
grep -E "^[a-z-]+ +(PASS|FAIL|SKIP)" "$out/autopkgtest/summary" || true
echo "autopkgtest: $(( $(date +%s) - start )) s"
echo "Package stage passed. CPU time (user, system) of this stage's commands:"
times | tail -n 1
