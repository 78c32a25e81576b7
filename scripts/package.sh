#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package dist/mm9edit_<version>_amd64.deb in a build of
# its own (build-package/: optimised, hardened, no tests, no start-up
# probe; scripts/portable.sh takes its programs from there too, so both
# keep these options), then checks it with scripts/check-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

build="build-package"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMM9_STARTUP_PROBE=OFF
cmake --build "$build" -j"$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=dist/mm9edit_${version}_$(dpkg --print-architecture).deb
rm -f "$package"
(cd "$build" && cpack)
[[ -f $package ]] || { echo "CPack made no $package" >&2; exit 1; }
scripts/check-package.sh "$package"
echo "Built $package"
