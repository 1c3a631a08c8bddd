#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test, in three stages:
#   1. the normal build (warnings are errors): the unit tests and the end-to-end tests;
#   2. the Debian packages (scripts/package-test.sh: dpkg-buildpackage, lintian, autopkgtest),
#      beside stage 3;
#   3. one clang build under AddressSanitizer and UndefinedBehaviorSanitizer, also instrumented
#      for libFuzzer: the unit tests again, then short fuzz runs over the kept inputs.
# Compilations (ccache) and the generated Data/ (keyed by the generator's sources) are kept
# between runs in ~/.cache/kolvane3000-ci, as a CI service keeps its cache; K3_CI_CACHE moves it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# -noreset: by default the X server resets whenever its last client leaves, and a program that
# connects during that reset is turned away; the tests start programs one after another.
XVFB_ARGS="-screen 0 1024x768x24 -noreset"
stage() { echo "== $1 (at $SECONDS s)"; }

cache=${K3_CI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kolvane3000-ci}
mkdir -p "$cache"
export CCACHE_DIR=${CCACHE_DIR:-$cache/ccache} CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
# Paths inside the checkout are hashed relative to it, and the working directory not at all, so
# a clone elsewhere finds the same entries (the test builds' debugging data may then name the
# other clone's directory; the package build has a fixed directory of its own).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
ccache --zero-stats >/dev/null

# Configures build directory $1 with Ninja, or with whatever generator it was made with before.
configure() {
  local dir=$1; shift
  local generator=(-G Ninja)
  [ -f "$dir/CMakeCache.txt" ] && generator=()
  cmake "${generator[@]}" -S . -B "$dir" "$@" >/dev/null
}

stage "normal build"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK3_WERROR=ON -DK3_TESTS=ON -DK3_DATA_SEED="$cache/Data"
cmake --build build -j "$jobs"
if ! cmp -s build/Data/.complete "$cache/Data/.complete"; then
  rm -rf "$cache/Data.new" && cp -a build/Data "$cache/Data.new"
  rm -rf "$cache/Data" && mv "$cache/Data.new" "$cache/Data"
fi
stage "normal tests"
# One more test than cores: the five-minute soak runs from the start and needs little CPU.
xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build --output-on-failure -j $((jobs + 1))

stage "Debian packages, beside the sanitizer stage"
package_log=build/package-test.log
scripts/package-test.sh >"$package_log" 2>&1 &
package_pid=$!
finish_packages() {
  local status=0
  wait "$package_pid" || status=$?
  cat "$package_log"
  [ "$status" -eq 0 ] || { echo "FAIL: the Debian package stage (exit $status)" >&2; exit "$status"; }
}
trap 'kill $package_pid 2>/dev/null || true' EXIT

stage "sanitizer and fuzz build"
# -O1: the sanitizers find the same faults, and the drawing tests run several times faster
# than unoptimised.
CC=clang CXX=clang++ configure build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DK3_WERROR=ON \
  -DK3_SANITIZE=ON -DK3_FUZZ=ON -DK3_ASSETS=OFF -DK3_BENCH=OFF -DK3_E2E=OFF
cmake --build build-sanitize -j "$jobs"
stage "sanitizer tests and short fuzz runs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e

stage "waiting for the Debian package stage"
trap - EXIT
finish_packages
ccache --show-stats | grep -E "Hits|Misses" | head -n 3 || true
stage "done"
echo "All tests passed."
