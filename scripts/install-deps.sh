#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, with apt-get, whatever the build, the editor and the tests need
# and this machine lacks. Safe to run again: it installs nothing twice.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev            # the editor and its tests
  fonts-liberation2 fonts-dejavu-core # a sans face for the window's fonts
  libbenchmark-dev                  # the walk benchmark
  xvfb xauth xdotool imagemagick    # the end-to-end test and screenshots
  python3-pyatspi at-spi2-core      # the screen-reader test: AT-SPI
  dbus-x11                          # and a session bus for it
  strace
  lintian desktop-file-utils appstream # checking the package
  shellcheck clang-format           # checking the scripts and the code's format
  dpkg-dev file                     # CPack's Debian generator (dpkg-shlibdeps)
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
