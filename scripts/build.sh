#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/: everything (the game, its Data/, the tests, the benchmark),
# or with --play only the game and its Data/. Extra words go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = "--play" ]; then
  shift
  targets=(--target kolvane3000 assets)
  # A first configure for playing leaves the tests out (and so needs no test library); a build
  # directory that is already configured is used as it is, with whatever it has built.
  [ -f build/CMakeCache.txt ] || set -- -DK3_TESTS=OFF "$@"
fi
if [ ! -f build/CMakeCache.txt ] || [ $# -gt 0 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build build -j "$(nproc)" "${targets[@]}"
