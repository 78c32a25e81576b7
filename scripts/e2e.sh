#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real editor as a user would, on a virtual X display: open a
# sample savegame through the dialog, switch to "Character2", type a new
# level, Changes > Update, File > Save, File > Quit. Then the file must be
# byte for byte what mm9party makes of the same edit: exactly that field.
#   scripts/e2e.sh MM9EDIT MM9PARTY [SHOT.png]
set -euo pipefail
editor=$1
party=$2
shot=${3:-}

work=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
  if [[ -n $editor_pid ]]; then kill "$editor_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$party" sample "$work/party.hdr" --seed 5 >/dev/null
cp "$work/party.hdr" "$work/expected.hdr"
echo '{"characters":[{"index":1,"Level":77}]}' >"$work/edit.json"
"$party" apply "$work/expected.hdr" "$work/edit.json" >/dev/null
"$party" dump "$work/party.hdr" >"$work/before.json"

"$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!
window=$(xdotool search --sync --onlyvisible --name "Savegame Editor v[0-9.]*$" | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT
menubar=$((HEIGHT - 569)) # the client area below the menu bar is 721 x 569

# Points are client coordinates: x from the left, y from the top of the tab strip.
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }
menu() { # menu TITLE_X ITEM_NUMBER
  xdotool mousemove --sync $((X + $1)) $((Y + menubar / 2)) click 1
  sleep 0.4
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
  sleep 0.6
}
file_menu=20
changes_menu=70

menu $file_menu 1 # File > Open
dialog=$(xdotool search --sync --onlyvisible --name "Open" | tail -1)
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type --delay 5 "$work/party.hdr"
xdotool key Return
sleep 1

click_at 118 $((menubar + 10))          # the tab "Character2"
click_at $((8 + 96 + 20)) $((menubar + 32 + 40 + 10)) # Edit_Level
xdotool key ctrl+a
xdotool type --delay 20 "77"
menu $changes_menu 1 # Changes > Update :)
menu $file_menu 2    # File > Save
[[ -n $shot ]] && import -window root "$shot"
menu $file_menu 3    # File > Quit

for _ in $(seq 50); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor_pid" 2>/dev/null; then
  echo "FAIL: the editor did not quit" >&2
  exit 1
fi
status=0
wait "$editor_pid" || status=$?
if ((status != 0)); then
  echo "FAIL: the editor exited with $status" >&2
  cat "$work/editor.log" >&2
  exit 1
fi
editor_pid=

"$party" dump "$work/party.hdr" >"$work/after.json"
if ! cmp -s "$work/party.hdr" "$work/expected.hdr"; then
  echo "FAIL: the saved file is not the sample with Character2's level set to 77" >&2
  diff "$work/before.json" "$work/after.json" >&2 || true
  cat "$work/editor.log" >&2
  exit 1
fi
echo "PASS: only Character2's level changed:"
diff "$work/before.json" "$work/after.json" || true
