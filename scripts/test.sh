#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: once in the normal build (warnings are
# errors, with the end-to-end tests) and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# -noreset: by default the X server resets whenever its last client leaves, and a program that
# connects during that reset is turned away; the tests start programs one after another.
XVFB_ARGS="-screen 0 1024x768x24 -noreset"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK3_WERROR=ON -DK3_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build --output-on-failure -j "$jobs"
scripts/package-test.sh   # the Debian packages: dpkg-buildpackage, lintian, autopkgtest

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DK3_WERROR=ON -DK3_SANITIZE=ON -DK3_ASSETS=OFF \
  -DK3_BENCH=OFF -DK3_E2E=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e

# Short fuzz runs over the kept regression inputs.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK3_FUZZ=ON \
  -DK3_TESTS=OFF -DK3_ASSETS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
echo "All tests passed."

