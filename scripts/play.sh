#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what playing needs, builds only the game and its Data/ (no tests; what is already
# built in build/ is reused) and starts it. Extra words go to the game ("windowed", "piller").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --play
scripts/build.sh --play
cd build && exec ./kolvane3000 "$@"
