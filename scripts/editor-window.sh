# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the end-to-end scripts (e2e.sh, e2e-newest.sh) that use the
# editor's window with the mouse and keys, as a player does; sourced, not
# run, with virtual-display.sh. The sourcing script calls make_work_folder,
# sets editor_pid once the editor runs, then calls find_the_window.
# shellcheck disable=SC2154 # editor_pid and work come from the sourcing script

# Every step waits for the state it needs: on a busy machine input arrives
# late, and a key sent too early lands in the wrong window. A state that
# does not come within this many seconds fails.
patience=${E2E_PATIENCE:-60}
on_timeout() {
  echo "FAIL: waited ${patience} s for $1" >&2
  show_the_editors_windows >&2
  [[ -n ${E2E_FAILSHOT:-} && -n ${DISPLAY:-} ]] && import -window root "$E2E_FAILSHOT"
  [[ -s $work/editor.log ]] && cat "$work/editor.log" >&2
  [[ -s $work/xvfb.log ]] && cat "$work/xvfb.log" >&2
  exit 1
}

# What a failure leaves in the log: each window the editor has up.
show_the_editors_windows() {
  [[ -n ${editor_pid:-} && -n ${DISPLAY:-} ]] || return 0
  local id
  echo "the editor's windows on the display:"
  for id in $(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null); do
    echo "  $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s '\n ' ' ')"
  done
  echo "  the keyboard's window: $(xdotool getwindowfocus 2>/dev/null)"
}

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
