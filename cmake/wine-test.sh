#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CTest's emulator for the Windows build: runs a test program under Wine.
# A Qt Test program there writes its log to the debugger, not to a standard
# output that is a pipe, so its log goes to a file that is shown afterwards.
#   wine-test.sh PROGRAM.exe ARGUMENTS...
set -uo pipefail
wine=${MM9_WINE:-/usr/lib/wine/wine64}
program=$1
shift
case $(basename "$program") in
  tst_*)
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    "$wine" "$program" "$@" -o "$log,txt"
    status=$?
    cat "$log"
    exit "$status"
    ;;
  *) exec "$wine" "$program" "$@" ;;
esac
