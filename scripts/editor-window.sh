# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the end-to-end scripts (e2e.sh, e2e-newest.sh) that use the
# editor's window with the mouse and keys, as a player does; sourced, not
# run, after virtual-display.sh. The sourcing script sets editor_pid once
# the editor runs, then calls find_the_window.
# shellcheck disable=SC2154 # editor_pid and patience come from the sourcing script

# Sets window, its place and size (X Y WIDTH HEIGHT) and menubar, the
# menu bar's height: the client area below it is 721 x 569.
find_the_window() {
  window=$(timeout "$patience" xdotool search --sync --onlyvisible --name "Savegame Editor v[0-9.]*$" | head -1) || true
  [[ -n $window ]] || on_timeout "the editor's window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  menubar=$((HEIGHT - 569))
}

# The editor's windows that are mapped: the main window, and a menu, a
# dialog or an error box while one is up.
shown() { xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | wc -l; }
only_the_window() { [[ $(shown) -eq 1 ]]; }
more_than_the_window() { [[ $(shown) -gt 1 ]]; }
editor_ended() { ! kill -0 "$editor_pid" 2>/dev/null; }

# Points are client coordinates: x from the left, y from the top of the tab strip.
click_at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
menu() { # menu TITLE_X ITEM_NUMBER: choose an item, once its menu is up
  wait_until "the window alone, before menu item $2 at x=$1" only_the_window
  xdotool mousemove --sync $((X + $1)) $((Y + menubar / 2)) click 1
  wait_until "the menu to open" more_than_the_window
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}
file_menu=20
changes_menu=70

# The edit both scripts judge by: Character2's level typed as 77, Update,
# Save; the window must be alone again after it (no error box).
save_level_77_for_character2() {
  click_at 118 $((menubar + 10))                        # the tab "Character2"
  click_at $((8 + 96 + 20)) $((menubar + 32 + 40 + 10)) # Edit_Level
  xdotool key ctrl+a
  xdotool type --delay 20 "77"
  menu $changes_menu 1 # Changes > Update
  menu $file_menu 2    # File > Save
  wait_until "the window alone after Save (an error box?)" only_the_window
}
