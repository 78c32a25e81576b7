# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the scripts that drive the real editor on a virtual X display
# (e2e.sh, screenreader.sh); sourced, not run. The sourcing script sets
#   patience     seconds a state may take to come
#   on_timeout   a function called with what did not come; it must exit
# and then uses make_work_folder, wait_until and start_virtual_display.
# shellcheck disable=SC2154,SC2034 # patience comes from, xvfb_pid goes to, the sourcing script

# Waits for a state, never for a fixed time: on a busy machine input and
# windows come late. Polls COMMAND until it succeeds, at most $patience s.
wait_until() { # wait_until WHAT COMMAND...
  local what=$1
  shift
  poll_until "$patience" "$@" || on_timeout "$what"
}

# Polls COMMAND until it succeeds (0) or SECONDS have passed (1).
poll_until() { # poll_until SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS <= deadline)) || return 1
    sleep 0.05 # a poll, not a delay: the loop waits for the state
  done
}

# Xvfb on a display it picks itself, named only once it takes clients.
# Sets DISPLAY and xvfb_pid; WORK is a folder for its FIFO and log.
# Another X server that ends just as this one starts (another run's, on
# the same number) can still hold the display's abstract socket, which
# clients try first, or take the socket file with it: a client then
# reaches no server ("could not connect to display"). So the display is
# taken only once a client gets through, and a server no client reaches is
# replaced by a new one.
start_virtual_display() { # start_virtual_display WORK
  local attempt
  for attempt in 1 2 3; do
    start_xvfb "$1" && return 0
    echo "virtual display: no client reached the X server on $DISPLAY (try $attempt); starting another" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  on_timeout "an X server that takes clients"
}

start_xvfb() { # start_xvfb WORK
  rm -f "$1/display"
  mkfifo "$1/display"
  # No auto-repeat (-r): on a busy machine the release of a key sent by
  # xdotool can come late enough for the server to repeat the key.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -r 3>"$1/display" >>"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display
  read -r -t "$patience" display <"$1/display" || on_timeout "the X server"
  export DISPLAY=:$display
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  poll_until 20 client_gets_through
}

client_gets_through() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# A work folder in $work; when the script ends, however it ends, the editor
# ($editor_pid, set by the script) and the X server are stopped and the
# folder is removed.
make_work_folder() {
  work=$(mktemp -d)
  xvfb_pid=
  editor_pid=
  trap stop_and_clean_up EXIT
}

# shellcheck disable=SC2317 # run by the EXIT trap
stop_and_clean_up() {
  if [[ -n $editor_pid ]]; then kill "$editor_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
