#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, with apt-get, what this machine lacks. Safe to run again: it
# installs nothing twice.
#   scripts/install-deps.sh          what building and running the editor need
#   scripts/install-deps.sh --test   that, and what the tests, the checks and
#                                    the package need (scripts/test.sh)
#   scripts/install-deps.sh --windows  that, and what the Windows build, its
#                                    tests under Wine and its zip need
#                                    (scripts/windows.sh)
#   scripts/install-deps.sh --portable  that, and what the portable build
#                                    and its tests need (scripts/portable.sh,
#                                    scripts/portable-test.sh)
#   scripts/install-deps.sh --clang  that, and clang++ with its sanitizer
#                                    and libFuzzer runtimes
#                                    (scripts/test.sh --sanitize=clang,
#                                    scripts/fuzz.sh)
# As root it installs; as another user through sudo; without sudo it prints
# the one command to run as root and exits 1.
set -euo pipefail

# Building and running mm9edit and mm9party.
build_packages=(
  build-essential
  cmake
  pkg-config
  qt6-base-dev
  libgl-dev
  qt6-qpa-plugins   # the X11 platform plugin: without it the window cannot open
  fonts-liberation2 # the face the window's layout was checked with
  fonts-dejavu-core
)

# The tests, the checks and the package.
test_packages=(
  libbenchmark-dev   # the walk benchmark
  xvfb               # the end-to-end test and screenshots
  xauth
  xdotool
  imagemagick
  strace
  python3-pyatspi    # the screen-reader test: AT-SPI
  at-spi2-core
  dbus-x11           # and a session bus for it
  lintian            # checking the package
  desktop-file-utils
  appstream
  shellcheck         # checking the scripts and the code's format
  clang-format
  git                # check-format.sh finds the sources with it
  dpkg-dev           # CPack's Debian generator (dpkg-shlibdeps)
  file
)

# The Windows build: MinGW-w64, Qt's source and build, Wine, the zip, and
# the end-to-end run's display and input.
windows_packages=(
  g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64
  ninja-build
  qt6-base-dev-tools # moc, rcc and uic for the cross-built Qt
  dpkg-dev           # dpkg-source unpacks Qt's source package
  xz-utils
  wine64
  # Wine's preloader keeps the addresses Windows programs need free before
  # anything else is mapped. Without it, address-space randomisation now and
  # then puts a library where the shared user data must go: the new program
  # dies at its start ("failed to map the shared user data"), and
  # CreateProcess says "Internal error" (a test's child, one start in a
  # thousand or two on a busy machine).
  wine64-preloader
  zip
  python3-pefile     # the manifest test reads the programs' resources
  xvfb
  xauth
  xdotool
  imagemagick
)

# The portable build (scripts/portable.sh) and its tests in Debian 13 and
# 11 systems (scripts/portable-test.sh).
portable_packages=(
  patchelf           # the programs and libraries find each other through $ORIGIN
  debootstrap        # the test systems
  xvfb               # the window in them, on the host's display
  xauth
  xdotool
  imagemagick
  desktop-file-utils # install.sh's desktop entry
  dpkg-dev
  qt6-wayland        # the Wayland platform plugins the portable build carries
  weston             # a headless Wayland compositor for its window
)

# clang++, the distribution's version (14 on Debian 12), its sanitizers'
# and libFuzzer's runtimes, and llvm-symbolizer, which turns the addresses
# in its reports into file names and lines.
clang_packages=(
  clang
  libclang-rt-dev
  llvm
)

packages=("${build_packages[@]}")
case ${1:-} in
  --test) packages+=("${test_packages[@]}") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
  --portable) packages+=("${portable_packages[@]}") ;;
  --clang) packages+=("${clang_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test | --windows | --portable | --clang]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages, and installing them needs root. As root, run:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt=(sudo "${apt[@]}")
fi
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq "${missing[@]}"
