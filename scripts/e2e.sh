#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real editor as a user would, on a virtual X display: open a
# sample savegame through the dialog, switch to "Character2", type a new
# level, Changes > Update, File > Save, File > Quit. Then the file must be
# byte for byte what mm9party makes of the same edit: exactly that field.
#   scripts/e2e.sh MM9EDIT MM9PARTY [SHOT.png]
# MM9EDIT may be the Windows build's mm9edit.exe: it then runs under Wine
# (MM9_WINE, default /usr/lib/wine/wine64) as a player with a mouse uses
# it: started in the folder of saves, File > Open, the sample double-
# clicked in Windows' own dialog; then a Save while another program holds
# the file (the tests' holdfile.exe, MM9_HOLDFILE) must show the error box
# and write nothing; then the edit as above. MM9PARTY (the Linux one)
# judges what it saved. E2E_DIALOGSHOT and E2E_HELDSHOT name screenshots
# of the dialog and of the error box, for a person to look at.
set -euo pipefail
editor=$(realpath "$1") # the Windows editor starts in the folder of saves
party=$2
shot=${3:-}
wine=
[[ $editor == *.exe ]] && wine=${MM9_WINE:-/usr/lib/wine/wine64}

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "$0")/virtual-display.sh"
# shellcheck source=scripts/editor-window.sh
source "$(dirname "$0")/editor-window.sh"
make_work_folder

start_virtual_display "$work"

# The folder of saves holds the sample alone: the dialog lists just it.
mkdir "$work/saves"
save=$work/saves/party.hdr
"$party" sample "$save" --seed 5 >/dev/null
cp "$save" "$work/expected.hdr"
cp "$save" "$work/before.hdr"
echo '{"characters":[{"index":1,"Level":77}]}' >"$work/edit.json"
"$party" apply "$work/expected.hdr" "$work/edit.json" >/dev/null
"$party" dump "$save" >"$work/before.json"

if [[ -n $wine ]]; then
  # Wine's loader becomes the program, so $! is the pid its windows carry.
  # Started in the folder of saves, its dialog's first folder, as from a
  # shortcut there.
  (cd "$work/saves" && exec "$wine" "$editor") >"$work/editor.log" 2>&1 &
else
  "$editor" >"$work/editor.log" 2>&1 &
fi
editor_pid=$!
find_the_window

dialog_up() { xdotool search --all --onlyvisible --pid "$editor_pid" --name "^Open$" >/dev/null 2>&1; }
no_dialog() { ! dialog_up; }

menu $file_menu 1 # File > Open
if [[ -z $wine ]]; then
  wait_until "the open dialog" dialog_up
  dialog=$(xdotool search --all --onlyvisible --pid "$editor_pid" --name "^Open$" | head -1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 5 "$save"
  xdotool key Return
  wait_until "the open dialog to close" no_dialog
else
  # Windows' dialog bears no caption of ours: it is the other window of
  # a dialog's size (the menu may still be closing).
  system_dialog() {
    local other geometry
    for other in $(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | grep -vx "$window"); do
      geometry=$(xdotool getwindowgeometry --shell --prefix OTHER_ "$other" 2>/dev/null) || continue
      eval "$geometry"
      if ((OTHER_WIDTH > 400 && OTHER_HEIGHT > 300)); then
        echo "$other"
        return 0
      fi
    done
    return 1
  }
  system_dialog_up() { system_dialog >/dev/null; }
  wait_until "the open dialog" system_dialog_up
  dialog=$(system_dialog)
  # Windows' own dialog (Wine's at 96 DPI): the folder's first entry, the
  # sample, stands at the top of the file list, right of the folder tree.
  eval "$(xdotool getwindowgeometry --shell --prefix DIALOG_ "$dialog")"
  [[ -n ${E2E_DIALOGSHOT:-} ]] && import -window root "$E2E_DIALOGSHOT"
  xdotool mousemove --sync $((DIALOG_X + 185)) $((DIALOG_Y + 47)) click --repeat 2 --delay 80 1
fi
# The read runs before the editor takes the next event, so what follows
# reaches the window with the party already in it. An error box would
# stay up: the window must be alone again.
wait_until "the window alone after Open (an error box?)" only_the_window

if [[ -n $wine ]]; then
  # Another program holds the file, as the game does while it runs: Save
  # shows the error box and writes nothing; once that program lets go,
  # the same Save goes through.
  holdfile=${MM9_HOLDFILE:-$(dirname "$editor")/../../tests/support/holdfile.exe}
  mkfifo "$work/hold.in" "$work/hold.out"
  "$wine" "$holdfile" "Z:${save//\//\\}" <"$work/hold.in" >"$work/hold.out" 2>&1 &
  holder_pid=$!
  exec 7>"$work/hold.in" 8<"$work/hold.out"
  read -r -t "$patience" answer <&8 || on_timeout "holdfile to hold the savegame"
  [[ $answer == held* ]] || { echo "FAIL: holdfile says: $answer" >&2; exit 1; }
  menu $file_menu 2 # File > Save
  # The error box is captioned with the application's title, and so is
  # Windows' window of a menu (still closing): the box is the wider one.
  # (--all: given a pid and a name, xdotool takes windows matching either.)
  error_box() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$editor_pid" \
      --name "^Quorvel's Might & Magic Savegame Editor$" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell --prefix BOX_ "$id" 2>/dev/null)" || continue
      if ((BOX_WIDTH > 200)); then
        echo "$id"
        return 0
      fi
    done
  }
  error_box_up() { [[ -n $(error_box) ]]; }
  wait_until "the error box for the held file" error_box_up
  [[ -n ${E2E_HELDSHOT:-} ]] && import -window root "$E2E_HELDSHOT"
  # A player clicks OK: the buttons stand at the box's bottom right, OK
  # left of "Show Details...", however wide the message makes the box.
  error_box >/dev/null # its geometry, in BOX_*
  xdotool mousemove --sync $((BOX_X + BOX_WIDTH - 140)) $((BOX_Y + BOX_HEIGHT - 23)) click 1
  wait_until "the error box to close" only_the_window
  cmp -s "$save" "$work/before.hdr" || { echo "FAIL: a refused Save wrote into the file" >&2; exit 1; }
  exec 7>&- 8<&-
  wait "$holder_pid" || true
fi

save_level_77_for_character2
[[ -n $shot ]] && import -window root "$shot"
menu $file_menu 3 # File > Quit

wait_until "the editor to quit" editor_ended
status=0
wait "$editor_pid" || status=$?
if ((status != 0)); then
  echo "FAIL: the editor exited with $status" >&2
  cat "$work/editor.log" >&2
  exit 1
fi
editor_pid=

"$party" dump "$save" >"$work/after.json"
if ! cmp -s "$save" "$work/expected.hdr"; then
  echo "FAIL: the saved file is not the sample with Character2's level set to 77" >&2
  diff "$work/before.json" "$work/after.json" >&2 || true
  cat "$work/editor.log" >&2
  exit 1
fi
echo "PASS: only Character2's level changed (mm9party diff before after):"
"$party" diff "$work/before.hdr" "$save" || true
