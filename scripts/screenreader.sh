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

# Waits for a condition, checked every tenth of a second, at most $timeout s.
wait_until() { # wait_until WHAT COMMAND...
  local what=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The server picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "the X server" test -s "$work/display"
DISPLAY=:$(<"$work/display")
export DISPLAY
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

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
pids+=($!)

MM9_A11Y_TIMEOUT=$timeout "$python" "$here/tests/e2e/screenreader.py" ||
  fail "the window does not read out as it should"
