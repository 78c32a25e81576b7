#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, makes a sample savegame (sample.hdr) if
# there is none, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"

if [[ ! -e sample.hdr ]]; then
  build/tools/mm9party sample sample.hdr
  echo "Made sample.hdr, a savegame to try the editor on (File > Open)."
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY are unset), so the editor cannot open its window." >&2
  echo "Run this on a desktop, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
  echo "Meanwhile, this is the sample party:" >&2
  build/tools/mm9party dump sample.hdr
  exit 1
fi
exec build/src/app/mm9edit
