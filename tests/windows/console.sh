#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mm9edit.exe is a window program: Windows gives it no standard streams of
# its own. Its help, version and usage errors must still reach whoever
# asked: a pipe, a file it was redirected into, and, started from Explorer
# with nothing to print into, a message box. "/?" asks for the help as
# Windows programs do.
#   tests/windows/console.sh MM9EDIT.exe
set -euo pipefail
editor=$(realpath "$1")
wine=${MM9_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=${WINEDEBUG:--all}
version=$(sed -n 's/^project(mm9edit VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "$0")/../../scripts/virtual-display.sh"
make_work_folder
failed=0
fail() { echo "FAIL: $1" >&2; failed=1; }

# run ROW STATUS EXPECTED-TEXT FILE: the row passes when the program ended
# with STATUS and FILE begins with the text.
check() {
  local row=$1 want=$2 status=$3 text=$4 file=$5
  if [[ $status != "$want" ]]; then
    fail "$row: exit status $status, not $want"
  elif [[ $(head -c ${#text} "$file") != "$text" ]]; then
    fail "$row: $(head -c 200 "$file")"
  else
    echo "ok: $row"
  fi
}

status=0
"$wine" "$editor" --help 2>/dev/null | cat >"$work/out" || status=$?
check "--help into a pipe" 0 "$status" "Usage: mm9edit [--codepage N] [FILE]" "$work/out"

status=0
"$wine" "$editor" --version >"$work/out" 2>/dev/null || status=$?
check "--version redirected into a file" 0 "$status" "mm9edit $version" "$work/out"

status=0
"$wine" "$editor" '/?' >"$work/out" 2>/dev/null || status=$?
check "/? asks for the help" 0 "$status" "Usage: mm9edit [--codepage N] [FILE]" "$work/out"

status=0
"$wine" "$editor" a.hdr b.hdr 2>"$work/err" >/dev/null || status=$?
check "two files: a usage error on standard error" 2 "$status" "mm9edit: only one savegame can be opened" \
  "$work/err"

# Started as Explorer starts it (two files dropped on it): no console and
# no streams, so the usage error comes as a message box. Wine's "start"
# starts it that way (from a Linux shell Wine would hand it streams).
# The Wine server of the rows above has no display (a server's desktop
# takes the display of the programs that first asked for it, the server's
# services among them): this test, alone (RUN_SERIAL), has a server of its
# own, started on its display, and gives the run's back.
wine_server() { bash "$(dirname "$0")/../../scripts/wine-server.sh" "$@"; }
# shellcheck disable=SC2317 # run by the EXIT trap
give_back_and_clean_up() {
  wine_server restore # while the display is still there
  stop_and_clean_up
}
trap give_back_and_clean_up EXIT
patience=${E2E_PATIENCE:-60}
on_timeout() { fail "waited ${patience} s for $1"; exit 1; }
start_virtual_display "$work"
wine_server start "$work/wineserver.log"
"$wine" start /wait "Z:${editor//\//\\}" a.hdr b.hdr &
editor_pid=$!
box=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^mm9edit$' | head -1) || true
if [[ -z $box ]]; then
  fail "two files dropped on the program: no message box"
else
  import -window "$box" "$work/box.png" 2>/dev/null || true
  xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
  status=0
  wait "$editor_pid" || status=$?
  editor_pid=
  if [[ $status != 2 ]]; then fail "two files dropped on the program: exit status $status, not 2"; else
    echo "ok: two files dropped on the program: a message box, then exit status 2"; fi
fi
exit $failed
