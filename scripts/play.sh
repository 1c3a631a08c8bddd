#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra words go to the game
# ("windowed", "piller").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build && exec ./kolvane3000 "$@"
