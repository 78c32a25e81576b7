#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From a fresh clone to the editor: installs what building and running need
# (not the test tools), builds mm9edit and mm9party optimised in build-run/,
# makes a sample savegame (sample.hdr) if there is none, and opens it.
#   scripts/run.sh [FILE.hdr]   opens FILE.hdr instead of the sample
# Without a display it says so, prints the party and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build="build-run"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMM9_STARTUP_PROBE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target mm9edit mm9party

file=${1:-sample.hdr}
if [[ $# -eq 0 && ! -e sample.hdr ]]; then
  "$build/tools/mm9party" sample sample.hdr
  echo "Made sample.hdr, a savegame to try the editor on."
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so the editor cannot open its window." >&2
  echo "Run this on a desktop, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
  echo "Meanwhile, this is the party of $file:" >&2
  "$build/tools/mm9party" dump -- "$file"
  exit 0
fi
exec "$build/src/app/mm9edit" "$file"
