#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor as a screen reader meets it: on a virtual X display, with a
# session bus and the accessibility bus, the editor opens a sample savegame
# and tests/e2e/screenreader.py reads the window over AT-SPI.
#   scripts/screenreader.sh MM9EDIT MM9PARTY [PYTHON]
# Needs Xvfb, dbus-launch (dbus-x11), at-spi-bus-launcher (at-spi2-core),
# xdotool and python3-pyatspi; scripts/install-deps.sh installs them.
set -euo pipefail
editor=$1
party=$2
python=${3:-python3}
here=$(cd "$(dirname "$0")/.." && pwd)
timeout=${MM9_A11Y_TIMEOUT:-90}

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $1" >&2
  for log in "$work"/*.log; do
    [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
  done
  exit 1
}

patience=$timeout
on_timeout() { fail "timed out waiting for $1"; }
# shellcheck source=scripts/virtual-display.sh
source "$here/scripts/virtual-display.sh"
start_virtual_display "$work"
pids+=("$xvfb_pid")
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done
[[ -n $launcher ]] || fail "at-spi-bus-launcher is not installed"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_until "the accessibility bus" a11y_bus_up

"$party" sample "$work/party.hdr" >/dev/null
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$editor" "$work/party.hdr" >"$work/editor.log" 2>&1 &
editor_pid=$!
pids+=("$editor_pid")

MM9_A11Y_TIMEOUT=$timeout "$python" "$here/tests/e2e/screenreader.py" ||
  fail "the window does not read out as it should"

# Read out, the editor still quits cleanly, through File > Quit: a
# sanitizer build's leak check at exit then covers what the accessibility
# bus made.
# shellcheck source=scripts/editor-window.sh
source "$here/scripts/editor-window.sh"
find_the_window
menu $file_menu 3 # File > Quit
wait_until "the editor to quit" editor_ended
status=0
wait "$editor_pid" || status=$?
((status == 0)) || fail "the editor exited with $status after it was read out"
