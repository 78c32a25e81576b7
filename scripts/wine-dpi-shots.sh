#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows editor at 96, 144 and 192 DPI on 1280x1024 and 1920x1080
# screens, under Wine and Xvfb: one screenshot each, and where the window
# stood. Wine's DPI is its registry's LogPixels; the script sets it in a
# Wine prefix of its own, so no other prefix's DPI changes.
#   scripts/wine-dpi-shots.sh MM9EDIT.exe MM9PARTY OUTDIR
set -euo pipefail
editor=$(realpath "$1")
party=$2
out=$3
wine=${MM9_WINE:-/usr/lib/wine/wine64}
wineserver=${MM9_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$out"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
xvfb_pid=
editor_pid=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  if [[ -n $editor_pid ]]; then kill "$editor_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
patience=${E2E_PATIENCE:-90}
on_timeout() { echo "FAIL: waited ${patience} s for $1" >&2; exit 1; }

"$party" sample "$work/party.hdr" --seed 5 >/dev/null
"$wine" cmd /c exit >/dev/null 2>&1 || true
"$wineserver" -w

for dpi in 96 144 192; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wineserver" -w
  for screen in 1280x1024 1920x1080; do
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t "$patience" display <"$work/display" || on_timeout "the X server"
    export DISPLAY=:$display
    "$wine" "$editor" "Z:${work//\//\\}\\party.hdr" >/dev/null 2>&1 &
    editor_pid=$!
    window=$(timeout "$patience" xdotool search --sync --onlyvisible --name "Savegame Editor v[0-9.]*$" |
      head -1) || on_timeout "the window at $dpi DPI on $screen"
    # The party is read once the loop runs: wait until the window is alone.
    until [[ $(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | wc -l) -eq 1 ]]; do sleep 0.1; done
    eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT
    echo "$dpi DPI on $screen: window at $X,$Y, $WIDTH x $HEIGHT, bottom right at $((X + WIDTH)),$((Y + HEIGHT))"
    # Mapped is not yet painted: shoot until the window's pixels are there.
    shot=$out/wine-${dpi}dpi-$screen.png
    import -window root "$shot"
    until [[ $(convert "$shot" -format '%[fx:mean>0.1]' info:) == 1 ]]; do import -window root "$shot"; done
    kill "$editor_pid" 2>/dev/null || true
    wait "$editor_pid" 2>/dev/null || true
    editor_pid=
    "$wineserver" -w
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
done
