#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Wine server of the Windows tests' prefix ($WINEPREFIX).
#   scripts/wine-server.sh prefix      makes the prefix, if it is new, and
#                                      waits until the server that made it
#                                      has ended
#   scripts/wine-server.sh start LOG   a server for a whole test run, with
#                                      the prefix's services, their output
#                                      into LOG; it stays until stopped
#   scripts/wine-server.sh stop        ends the server and every program of
#                                      the prefix, and waits until it has
#   scripts/wine-server.sh restore     stop, then the run's server again
#                                      when the run has one: its log is
#                                      named by MM9_WINESERVER_LOG
# Without a server running, Wine's loader starts one, and the services
# after it (services.exe, winedevice.exe, plugplay.exe, rpcss.exe); all of
# them keep the standard error of the program that started them. Started
# by a test, they write into that test's output ("no inode matches 3", the
# server's word about a folder it was watching) and hold it open: CTest
# waits for it to close, so the test ends only with the server, and the
# server's lines count against it. Started here first, they write into LOG.
# A test on an X display of its own starts a server of its own once its
# display is up (a server's desktop takes the display of the programs that
# first asked for it, the services among them), alone (RUN_SERIAL), and
# restores the run's server when it ends.
set -euo pipefail
wine=${MM9_WINE:-/usr/lib/wine/wine64}
wineserver=${MM9_WINESERVER:-/usr/lib/wine/wineserver}
export WINEDEBUG=${WINEDEBUG:--all}
: "${WINEPREFIX:?the prefix is named by WINEPREFIX}"

stop() {
  "$wineserver" -k 2>/dev/null || true # none running: nothing to end
  "$wineserver" -w
}

start() { # start LOG
  stop
  # -p: no end of its own once the last program is gone, so that no test
  # ever finds it ending, or gone, and starts another.
  "$wineserver" -p >>"$1" 2>&1
  "$wine" cmd /c exit >>"$1" 2>&1
}

case ${1:-} in
  prefix)
    stop # one left by a run that did not get to its end
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Wine's first start makes the prefix (about 10 s; it says so on
    # standard error, which is nobody's output here).
    "$wine" cmd /c exit >/dev/null 2>&1 || true
    "$wineserver" -w
    ;;
  start) start "${2:?usage: $0 start LOG}" ;;
  stop) stop ;;
  restore)
    stop
    # Not on this test's display: the run's programs have none.
    if [[ -n ${MM9_WINESERVER_LOG:-} ]]; then (unset DISPLAY && start "$MM9_WINESERVER_LOG"); fi
    ;;
  *)
    echo "usage: $0 prefix | start LOG | stop | restore" >&2
    exit 2
    ;;
esac
