#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry's action "Open the Newest Savegame", started as a
# desktop starts it, in a synthetic home on a virtual X display: the window
# must come up on the newest savegame of the usual places. To see which file
# it opened, Character2's level is set to 77 and saved: exactly that file
# must change, as mm9party makes of the same edit. With no savegame at all
# the window comes up alone, without an error box, and quits.
#   scripts/e2e-newest.sh MM9EDIT MM9PARTY DESKTOP_ENTRY
set -euo pipefail
editor=$1
party=$2
entry=$3

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "$0")/virtual-display.sh"
# shellcheck source=scripts/editor-window.sh
source "$(dirname "$0")/editor-window.sh"
make_work_folder

start_virtual_display "$work"

# The action's command line, as the entry gives it, with the editor under
# test in place of the installed one and no field codes (it takes no file).
command_line=$(sed -n '/^\[Desktop Action newest\]/,/^\[/s/^Exec=//p' "$entry")
[[ -n $command_line ]] || { echo "FAIL: $entry has no action 'newest' with an Exec line" >&2; exit 1; }
read -ra action <<<"${command_line//%[fFuU]/}"
[[ ${action[0]} == mm9edit ]] || { echo "FAIL: the action starts '${action[0]}', not mm9edit" >&2; exit 1; }
action[0]=$editor

# A home with saves of three kinds of install; the newest lies in a Proton
# prefix, and an image's header newer still is no savegame.
home=$work/home
wine_saves="$home/.wine/drive_c/GOG Games/Might and Magic 9/Saves"
proton_saves="$home/.local/share/Steam/steamapps/compatdata/1/pfx/drive_c/Program Files (x86)/Might and Magic 9/Saves"
lutris_saves="$home/Games/might-and-magic-9/drive_c/GOG Games/Might and Magic 9/Saves"
mkdir -p "$wine_saves" "$proton_saves" "$lutris_saves"
"$party" sample "$wine_saves/save001.hdr" --seed 3 >/dev/null
"$party" sample "$proton_saves/save002.hdr" --seed 5 >/dev/null
"$party" sample "$lutris_saves/save003.hdr" --seed 7 >/dev/null
head -c 200000 /dev/zero >"$home/.wine/drive_c/sky.hdr"
touch -d '3 days ago' "$wine_saves/save001.hdr"
touch -d '2 days ago' "$lutris_saves/save003.hdr"
touch -d '1 day ago' "$proton_saves/save002.hdr"
for file in "$wine_saves/save001.hdr" "$proton_saves/save002.hdr" "$lutris_saves/save003.hdr"; do
  cp -p "$file" "$file.before"
done
newest="$proton_saves/save002.hdr"
cp "$newest" "$work/expected.hdr"
echo '{"characters":[{"index":1,"Level":77}]}' >"$work/edit.json"
"$party" apply "$work/expected.hdr" "$work/edit.json" >/dev/null

start_action() { # start_action HOME: the action as the desktop starts it, in that home
  HOME=$1 "${action[@]}" >"$work/editor.log" 2>&1 &
  editor_pid=$!
  find_the_window
  # The open runs before the editor takes the next event; an error box
  # would stay up.
  wait_until "the window alone after start (an error box?)" only_the_window
}
quit_editor() {
  menu $file_menu 3 # File > Quit
  wait_until "the editor to quit" editor_ended
  local status=0
  wait "$editor_pid" || status=$?
  editor_pid=
  ((status == 0)) || { echo "FAIL: the editor exited with $status" >&2; cat "$work/editor.log" >&2; exit 1; }
}

start_action "$home"
save_level_77_for_character2
quit_editor

if ! cmp -s "$newest" "$work/expected.hdr"; then
  echo "FAIL: the newest savegame ($newest) is not the one the window opened and saved" >&2
  exit 1
fi
for file in "$wine_saves/save001.hdr" "$lutris_saves/save003.hdr"; do
  cmp -s "$file" "$file.before" || { echo "FAIL: $file, not the newest, was changed" >&2; exit 1; }
done
echo "PASS: the action opened the newest savegame, $newest"

mkdir "$work/empty-home"
start_action "$work/empty-home"
quit_editor
echo "PASS: with no savegame the action opened the window alone"
