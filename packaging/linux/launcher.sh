#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program of the portable build this copy is named after
# (mm9edit or mm9party), from bin/ beside it, once the system's C library is
# known to be new enough. Without this check, a system with an older GNU C
# library would only show the loader's "GLIBC_2.xx not found"; here the
# player reads which version is needed and which the system has, in the
# terminal and, when started from the desktop, in a dialog box. The
# window's launcher also makes sure there is a display to show it on.
# Plain sh: it must run wherever the programs cannot.
set -u
needed=@GLIBC_NEEDED@ # the newest glibc symbol version anything inside needs

here=$(dirname "$(readlink -f "$0")")
program=$(basename "$0")

# The system's glibc version ("2.31"), or nothing for another C library.
system_glibc() {
  version=$(getconf GNU_LIBC_VERSION 2>/dev/null) && { echo "${version#glibc }"; return; }
  ldd --version 2>&1 | sed -n '1s/^ldd .* \([0-9][0-9]*\.[0-9][0-9]*\)$/\1/p'
}

# older A B: whether version A comes before version B.
older() {
  a_major=${1%%.*} a_minor=${1#*.} b_major=${2%%.*} b_minor=${2#*.}
  [ "$a_major" -lt "$b_major" ] || { [ "$a_major" -eq "$b_major" ] && [ "${a_minor%%.*}" -lt "${b_minor%%.*}" ]; }
}

# The sentence goes to the terminal; started from the desktop, with no
# terminal to read it in, it also comes up in the desktop's dialog tool.
tell() {
  echo "$1" >&2
  [ -t 2 ] && return
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return
  case ${XDG_CURRENT_DESKTOP:-} in
    *KDE*) tools="kdialog zenity xmessage" ;;
    *) tools="zenity kdialog xmessage" ;;
  esac
  for tool in $tools; do
    command -v "$tool" >/dev/null 2>&1 || continue
    case $tool in
      kdialog) kdialog --title "$program" --error "$1" ;;
      zenity) zenity --error --no-markup --title="$program" --text="$1" ;;
      xmessage) xmessage -center "$1" ;;
    esac
    return
  done
}

have=$(system_glibc)
case $have in
  [0-9]*.[0-9]*) ;;
  *) have= ;;
esac
if [ -z "$have" ]; then
  tell "$program needs version $needed or newer of the GNU C library (glibc), and this system has another C library."
  exit 1
fi
if older "$have" "$needed"; then
  tell "$program needs version $needed or newer of the GNU C library (glibc), and this system has $have."
  exit 1
fi

# The window needs a display, X11 or Wayland; without one Qt would only
# abort with a hint at reinstalling. Help, the version and mm9party need
# none, nor a platform the player names (offscreen, say).
needs_display() {
  [ "$program" = mm9edit ] || return 1
  [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] || return 1
  for argument in "$@"; do
    case $argument in
      --) break ;;
      --help | -h | --version | -platform | -platform=* | --platform | --platform=*) return 1 ;;
    esac
  done
}
if needs_display "$@"; then
  echo "$program needs a display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
  exit 1
fi

# Qt picks the platform plugin as for any Qt program (Wayland on a Wayland
# session, else X11); both are inside. The system's Qt plugins are of
# another Qt and stay out.
unset QT_PLUGIN_PATH
exec "$here/bin/$program" "$@"
