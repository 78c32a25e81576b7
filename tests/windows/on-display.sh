#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows test program on Windows' own platform plugin, which under
# Wine needs an X display: a virtual one of its own.
#   tests/windows/on-display.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_server() { bash "$here/../../scripts/wine-server.sh" "$@"; }
work=$(mktemp -d)
xvfb_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  # This test's Wine programs go while their display is still there.
  wine_server restore
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
patience=${E2E_PATIENCE:-60}
on_timeout() { echo "FAIL: waited ${patience} s for $1" >&2; exit 1; }
# shellcheck source=scripts/virtual-display.sh
source "$here/../../scripts/virtual-display.sh"
start_virtual_display "$work"
# A Wine server's desktop takes the display of the programs that first
# asked for it (the server's services among them): one already running has
# another display, or none. This test runs alone (RUN_SERIAL) and has a
# server of its own, started on its display.
wine_server start "$work/wineserver.log"
bash "$here/../../cmake/wine-test.sh" "$@" -platform windows
