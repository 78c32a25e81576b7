#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows test program on Windows' own platform plugin, which under
# Wine needs an X display: a virtual one of its own.
#   tests/windows/on-display.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
patience=${E2E_PATIENCE:-60}
on_timeout() { echo "FAIL: waited ${patience} s for $1" >&2; exit 1; }
# shellcheck source=scripts/virtual-display.sh
source "$here/../../scripts/virtual-display.sh"
# A Wine server already running has another display, or none: let it go.
"${MM9_WINESERVER:-/usr/lib/wine/wineserver}" -w
start_virtual_display "$work"
bash "$here/../../cmake/wine-test.sh" "$@" -platform windows
