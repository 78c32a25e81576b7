#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks, builds and tests everything.
#   scripts/test.sh              format and shell checks; the build, with
#                                warnings as errors, in build/; every test;
#                                the programs built for Release with warnings
#                                as errors, in build-release/; the Debian
#                                package built and checked
#   scripts/test.sh --sanitize   the build and tests only, with
#                                AddressSanitizer + UBSan, in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

step() { printf '\n== %s (at %d s)\n' "$1" "$SECONDS"; }

build="build"
options=(-DMM9_WERROR=ON)
if [[ ${1:-} == --sanitize ]]; then
  build="build-asan"
  options=(-DMM9_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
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
