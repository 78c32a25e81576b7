#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux builds on other systems than the one they were built on:
#   scripts/portable-test.sh [TARBALL [DEB]]
# TARBALL is scripts/portable.sh's dist/mm9edit-<version>-linux-x86_64.tar.gz,
# DEB scripts/package.sh's dist/mm9edit_<version>_amd64.deb (both by
# default). Each row names what it shows:
#   portable on Debian 13   unpacked into a minimal Debian 13 with none of
#                           Qt, only a desktop's base libraries: mm9party's
#                           sample and dump are byte for byte the package's
#                           (Debian 12), and the window comes up on the
#                           sample, on an Xvfb of this machine
#   portable on Wayland     the same, natively on a headless Weston of this
#                           machine, with no X11 display
#   no display              mm9edit's one sentence; --help, --version and
#                           mm9party run
#   package on Debian 13    installed with apt into a fresh Debian 13: both
#                           programs run, the window on the sample
#   install.sh              into an empty home: the desktop entry validates,
#                           its Exec lines start the installed editor, and
#                           --remove leaves the home as it was
#   too old a glibc         in Debian 11 (glibc 2.31): the one sentence, in
#                           the terminal and in the desktop's dialog tool
# The Debian systems are made with debootstrap from this machine's Debian
# archive and kept for the day (scripts/debian-system.sh).
# MM9_PORTABLE_SHOT=FILE.png keeps a picture of the portable window in
# Debian 13.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/debian-system.sh
source scripts/debian-system.sh
# shellcheck source=scripts/virtual-display.sh
source scripts/virtual-display.sh

version=$(sed -n 's/^project(mm9edit VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
tarball=$(readlink -f "${1:-dist/mm9edit-$version-linux-x86_64.tar.gz}")
deb=$(readlink -f "${2:-dist/mm9edit_${version}_amd64.deb}")
for file in "$tarball" "$deb"; do
  [[ -f $file ]] || { echo "not built: $file (scripts/portable.sh, scripts/package.sh)" >&2; exit 1; }
done

# What the portable build may take from the system, as Debian 13 packages
# them: nothing of Qt.
desktop_base=(libx11-6 libx11-xcb1 libxcb1 libxcb-icccm4 libxcb-image0 libxcb-keysyms1 libxcb-randr0
  libxcb-render0 libxcb-render-util0 libxcb-shape0 libxcb-shm0 libxcb-sync1 libxcb-xfixes0 libxcb-xkb1
  libxcb-util1 libsm6 libice6 libxkbcommon0 libxkbcommon-x11-0 libfontconfig1 libfreetype6 libharfbuzz0b
  libpng16-16t64 zlib1g libzstd1 libglib2.0-0t64 libdbus-1-3 libegl1 libglx0 libopengl0
  libwayland-client0 libwayland-cursor0 libwayland-egl1)

patience=${PORTABLE_TEST_PATIENCE:-300} # apt in Debian 13 downloads Qt on a cold machine
failures=0
on_timeout() {
  echo "FAIL: waited $patience s for $1" >&2
  for log in "$work"/*.log; do
    echo "--- $log" >&2
    tail -20 "$log" >&2
  done
  exit 1
}
check() { # check ROW WHAT CONDITION...
  local row=$1 what=$2
  shift 2
  if "$@"; then
    echo "ok: $row: $what"
  else
    echo "FAIL: $row: $what" >&2
    failures=$((failures + 1))
  fi
}
not() { ! "$@"; }
step() { printf '\n== portable test: %s (at %d s)\n' "$1" "$SECONDS"; }

scripts/install-deps.sh --portable
make_work_folder
start_virtual_display "$work"
mkdir -p "$work/share"
tar -xzf "$tarball" -C "$work/share"
portable=/share/$(basename "$tarball" .tar.gz) # inside a system
host_portable=$work/share${portable#/share}
cp "$deb" "$work/share/mm9edit.deb"
dpkg-deb --extract "$deb" "$work/package"

# The Debian 12 build's own answers: the package's mm9party on this machine.
"$work/package/usr/bin/mm9party" sample "$work/package.hdr" >/dev/null
"$work/package/usr/bin/mm9party" dump "$work/package.hdr" >"$work/package.json"

step "Debian 13 systems"
# Made side by side on a cold machine: debootstrap mostly waits for the
# archive and the disk.
debian_system bullseye >"$work/bullseye" &
making_bullseye=$!
trixie=$(debian_system trixie "${desktop_base[@]}")
wait "$making_bullseye"
bullseye=$(cat "$work/bullseye")
mkdir -p "$debian_cache/apt-archives-trixie"
export IN_SYSTEM_BIND="$work/share:/share $debian_cache/apt-archives-trixie:/var/cache/apt/archives"

# The editor's window, once the program started by the command in the
# background has it up; then the program is ended.
window_of() { xdotool search --onlyvisible --name "Savegame Editor v[0-9.]*" 2>/dev/null | head -1; }
has_window() { [[ -n $(window_of) ]]; }
a_window_comes_up() { # a_window_comes_up LOG COMMAND...: whether it did
  local log=$1 started
  shift
  "$@" >"$log" 2>&1 &
  started=$!
  wait_until "the window of: $*" has_window
  local window pid
  window=$(window_of)
  pid=$(xdotool getwindowpid "$window")
  if [[ -n ${SHOT:-} ]]; then
    sleep 1 # the first paint after mapping; only the picture waits for it
    import -window root "$SHOT"
  fi
  kill "$pid"
  wait "$started" || true
  wait_until "the window to close" bash -c '! xdotool search --onlyvisible --name "Savegame Editor v" >/dev/null 2>&1'
}

step "portable on Debian 13"
in_system "$trixie" "$portable/mm9party" sample /share/portable.hdr >/dev/null
in_system "$trixie" "$portable/mm9party" dump /share/portable.hdr >"$work/share/portable.json"
check "portable on Debian 13" "mm9party sample writes the Debian 12 build's bytes" \
  cmp "$work/package.hdr" "$work/share/portable.hdr"
check "portable on Debian 13" "mm9party dump prints the Debian 12 build's JSON" \
  cmp "$work/package.json" "$work/share/portable.json"
check "portable on Debian 13" "has no Qt library of its own" \
  in_system "$trixie" bash -c '! ls /usr/lib/x86_64-linux-gnu/libQt6* 2>/dev/null'
SHOT=${MM9_PORTABLE_SHOT:-} a_window_comes_up "$work/portable-window.log" \
  in_system "$trixie" "$portable/mm9edit" /share/portable.hdr
check "portable on Debian 13" "the window came up on the sample" true

step "portable on Wayland, in Debian 13"
# A headless Weston of the host, its socket in a folder bound into the
# system; no X11 display and no QT_QPA_PLATFORM, so Qt picks Wayland as on
# a Wayland session without XWayland. The window is up once the editor has
# given its toplevel the title and attached a buffer to it (WAYLAND_DEBUG's
# log of what the client sent: "object@id" until libwayland 1.22, "object#id" since).
runtime=$work/share/wayland
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=mm9 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
weston=$!
wait_until "Weston's socket" test -S "$runtime/mm9"
wayland_log=$runtime/editor.log
: >"$wayland_log"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
DISPLAY="" in_system "$trixie" env XDG_RUNTIME_DIR=/share/wayland WAYLAND_DISPLAY=mm9 WAYLAND_DEBUG=client \
  sh -c 'echo $$ >/share/wayland/editor.pid; exec "$@"' sh "$portable/mm9edit" /share/portable.hdr \
  >"$wayland_log" 2>&1 &
editor=$!
wayland_window_is_up() {
  grep -q 'xdg_toplevel[@#][0-9]*\.set_title("[^"]*Savegame Editor v' "$wayland_log" &&
    grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer[@#]' "$wayland_log"
}
up_or_ended() { wayland_window_is_up || ! kill -0 "$editor" 2>/dev/null; }
wait_until "the window on Wayland, or the editor's end" up_or_ended
check "portable on Wayland" "the window came up natively, with the toplevel's title and a buffer" wayland_window_is_up
# Its pid inside the system is the host's (no pid namespace); ended only
# while it still runs, so that no other process of that number is hit.
if kill -0 "$editor" 2>/dev/null; then kill "$(cat "$runtime/editor.pid")"; fi
status=0
wait "$editor" || status=$?
check "portable on Wayland" "it ran until SIGTERM ended it (status $status)" test "$status" = 143
check "portable on Wayland" "Qt warned of nothing (no qt.qpa line)" not grep -q 'qt\.qpa' "$wayland_log"
kill "$weston"
wait "$weston" || true

step "portable with no display, in Debian 13"
sentence="mm9edit needs a display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set."
status=0
DISPLAY="" in_system "$trixie" "$portable/mm9edit" /share/portable.hdr 2>"$work/no-display.txt" || status=$?
check "no display" "the terminal reads the sentence, the status is 1" \
  test "$(cat "$work/no-display.txt")/$status" = "$sentence/1"
without_display() { DISPLAY="" in_system "$trixie" "$@" >/dev/null; }
check "no display" "mm9edit --help still runs" without_display "$portable/mm9edit" --help
check "no display" "mm9edit --version still runs" without_display "$portable/mm9edit" --version
check "no display" "mm9party still runs" without_display "$portable/mm9party" dump /share/portable.hdr

step "package on Debian 13"
# Installed, then used, in one fresh system; the window last.
a_window_comes_up "$work/package-window.log" in_system "$trixie" bash -euo pipefail -c '
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /share/mm9edit.deb >/share/apt.log 2>&1
  mm9party sample /share/installed.hdr >/dev/null
  mm9party dump /share/installed.hdr >/share/installed.json
  exec mm9edit /share/installed.hdr'
check "package on Debian 13" "installs with apt, and mm9party dump prints the Debian 12 build's JSON" \
  cmp "$work/package.json" "$work/share/installed.json"
check "package on Debian 13" "the window came up on the sample" true

step "install.sh into an empty home"
home=$work/home
mkdir -p "$home"
install_sh() { HOME=$home XDG_DATA_HOME="" "$@" >>"$work/install.log"; }
before=$(cd "$home" && find . | sort)
install_sh "$host_portable/install.sh"
entry=$home/.local/share/applications/org.mm9edit.mm9edit.desktop
check "install.sh" "the desktop entry validates" desktop-file-validate "$entry"
check "install.sh" "the icon, the metainfo and the manual pages are in place" test -f \
  "$home/.local/share/icons/hicolor/scalable/apps/org.mm9edit.mm9edit.svg" -a -f \
  "$home/.local/share/metainfo/org.mm9edit.mm9edit.metainfo.xml" -a -f "$home/.local/share/man/man1/mm9party.1.gz"
install_sh "$home/.local/lib/mm9edit/install.sh" --remove
after=$(cd "$home" && find . | sort)
check "install.sh" "--remove leaves the home as it was" test "$before" = "$after"
[[ $before == "$after" ]] || diff <(echo "$before") <(echo "$after") >&2 || true

# Installed again, each Exec line as a desktop runs it: %f is the file
# chosen; the action finds the newest save in the usual places (one in a
# Wine prefix here). What the program itself keeps (a D-Bus address,
# fontconfig's cache) stays in this home, which is not judged again.
install_sh "$host_portable/install.sh"
mkdir -p "$home/.wine/drive_c/Games/MM9/Saves"
cp "$work/package.hdr" "$home/.wine/drive_c/Games/MM9/Saves/save001.hdr"
while IFS= read -r exec; do
  exec=${exec#Exec=}
  exec=${exec//%f/$work/package.hdr}
  words=()
  eval "words=($exec)"
  check "install.sh" "Exec starts the installed editor: ${words[0]}" \
    test "${words[0]}" = "$home/.local/lib/mm9edit/mm9edit"
  a_window_comes_up "$work/exec.log" env HOME="$home" "${words[@]}"
  check "install.sh" "Exec line '$exec' brings up the window" true
done < <(grep '^Exec=' "$entry")

step "too old a glibc: Debian 11"
sentence="mm9edit needs version 2.35 or newer of the GNU C library (glibc), and this system has 2.31."
status=0
in_system "$bullseye" "$portable/mm9edit" --version 2>"$work/share/bullseye.txt" || status=$?
check "too old a glibc" "the terminal reads the sentence, the status is 1" \
  test "$(cat "$work/share/bullseye.txt")/$status" = "$sentence/1"
# Started from a desktop: no terminal, a display, and zenity (a stand-in
# that notes what it was asked to show).
mkdir -p "$work/share/fake"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >/share/zenity.txt\n' >"$work/share/fake/zenity"
chmod +x "$work/share/fake/zenity"
in_system "$bullseye" env PATH=/share/fake:/usr/bin:/bin DISPLAY=:0 "$portable/mm9edit" </dev/null >/dev/null 2>&1 || true
check "too old a glibc" "from the desktop, the dialog tool shows it" grep -qxF -- "--text=$sentence" "$work/share/zenity.txt"

if ((failures)); then
  echo "portable test: $failures failed" >&2
  exit 1
fi
step "done"
