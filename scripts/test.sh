#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks, builds and tests everything.
#   scripts/test.sh              format and shell checks; the build, with
#                                warnings as errors, in build/; every test;
#                                the programs built for Release with warnings
#                                as errors, in build-release/; the Debian
#                                package built and checked
#   scripts/test.sh --sanitize   the build and tests only, with
#                                AddressSanitizer + UBSan, by g++ in
#                                build-asan/
#   scripts/test.sh --sanitize=clang  the same by clang++, in
#                                build-asan-clang/ (--sanitize=gcc is
#                                --sanitize)
# A sanitizer build's programs carry their options (cmake/sanitizeroptions.cpp):
# each halts on its first report and looks for leaks at exit, however it is
# started. ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS are cleared here, so
# that none set in the caller's environment weakens them.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--sanitize[=gcc|clang]]" >&2
  exit 2
}
compiler=
case $# in
  0) ;;
  1)
    case $1 in
      --sanitize | --sanitize=gcc) compiler=g++ build=build-asan ;;
      --sanitize=clang) compiler=clang++ build=build-asan-clang ;;
      *) usage ;;
    esac
    ;;
  *) usage ;;
esac

scripts/install-deps.sh --test
if [[ $compiler == clang++ ]]; then
  scripts/install-deps.sh --clang
fi

step() { printf '\n== %s (at %d s)\n' "$1" "$SECONDS"; }

if [[ -n $compiler ]]; then
  options=(-DMM9_SANITIZE=ON -DMM9_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler")
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
else
  build="build"
  options=(-DMM9_WERROR=ON)
  step "format and shell checks"
  scripts/check-format.sh
  shellcheck scripts/*.sh tests/scripts/*.sh tests/windows/*.sh packaging/linux/*.sh .ci/run
  shellcheck --shell=bash res/bash-completion/mm9party
fi

step "build in $build"
cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)"
step "tests"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
step "tests as a normal user"
scripts/ctest-as-user.sh "$build"

if [[ $build == build ]]; then
  # The optimiser of a Release build warns where the others do not (GCC 12's
  # -Wrestrict among them): the programs are built that way once too.
  step "Release build with warnings as errors in build-release"
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMM9_WERROR=ON -DBUILD_TESTING=OFF -DMM9_STARTUP_PROBE=OFF
  cmake --build build-release -j"$(nproc)"
  step "package"
  scripts/package.sh
fi
step "done"
