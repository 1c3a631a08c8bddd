#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Kolvane 3000 needs. Safe to run again.
#   scripts/install-deps.sh          everything: build, play, test and package
#   scripts/install-deps.sh --play   only what building and playing the game need
set -euo pipefail
PLAY_PACKAGES=(
  build-essential cmake pkg-config
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri
  libsdl2-dev libmpg123-dev libmp3lame-dev libjpeg62-turbo-dev libpng-dev libxrandr-dev libx11-dev
)
TEST_PACKAGES=(
  git libgtest-dev googletest
  xvfb xauth xfonts-base xdotool x11-utils x11-apps imagemagick xserver-xorg-video-dummy
  pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev ninja-build ccache
  # the Debian package stage (scripts/package-test.sh): dpkg-buildpackage with debhelper,
  # lintian, autopkgtest, and what the package's own test uses (the validators, man)
  dpkg-dev debhelper file lintian autopkgtest desktop-file-utils appstream man-db
)
PACKAGES=("${PLAY_PACKAGES[@]}")
[ "${1:-}" = "--play" ] || PACKAGES+=("${TEST_PACKAGES[@]}")
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "These packages are missing and I cannot become root to install them:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || true
if ! $SUDO apt-get install -y -q "${missing[@]}"; then
  echo "apt-get could not install some of: ${missing[*]}" >&2
  exit 1
fi
