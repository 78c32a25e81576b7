#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the portable mm9edit for this user, without root:
#   ./install.sh           the programs in ~/.local/lib/mm9edit, started by
#                          ~/.local/bin/mm9edit and mm9party; the desktop
#                          entry, the icon, the AppStream data, the manual
#                          pages and mm9party's bash completion under
#                          ~/.local/share
#   ./install.sh --remove  takes away every file and folder it made
# Nothing outside the home folder is touched, so a system update (SteamOS's
# read-only root included) keeps it. Installing again replaces the copy
# installed before. The list of what was made is kept beside the programs
# (installed-files); --remove follows it.
set -eu

usage() {
  echo "usage: $0 [--remove]" >&2
  exit 2
}
remove=false
case $# in
  0) ;;
  1) [ "$1" = --remove ] || usage; remove=true ;;
  *) usage ;;
esac

here=$(dirname "$(readlink -f "$0")")
id=org.mm9edit.mm9edit
data=${XDG_DATA_HOME:-$HOME/.local/share}
home_bin=$HOME/.local/bin
target=$HOME/.local/lib/mm9edit
manifest=$target/installed-files

# Caches that desktops read instead of the folders: refreshed when they
# exist, never made.
refresh_caches() {
  if [ -f "$data/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache --quiet --force --ignore-theme-index "$data/icons/hicolor" || true
  fi
  if [ -f "$data/applications/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
    update-desktop-database --quiet "$data/applications" || true
  fi
}

# The manifest lists files ("file PATH") and folders ("folder PATH") in the
# order they were made; the programs' folder goes first, then the rest in
# the opposite order, a folder only when nothing else has been put into it
# since.
remove_installed() {
  [ -f "$manifest" ] || return 1
  made_before=$(tac "$manifest")
  rm -rf "$target"
  echo "$made_before" | while IFS=' ' read -r kind path; do
    case $kind in
      file) rm -f "$path" ;;
      folder) rmdir "$path" 2>/dev/null || true ;;
    esac
  done
}

if $remove; then
  if remove_installed; then
    refresh_caches
    echo "mm9edit is removed from $HOME."
  else
    echo "mm9edit is not installed in $HOME (no $manifest)." >&2
    exit 1
  fi
  exit 0
fi

if [ "$here" = "$target" ]; then
  echo "This copy is the installed one ($target); install from the unpacked download." >&2
  exit 1
fi
if [ -f "$manifest" ]; then
  remove_installed
fi

# Every folder is made one level at a time, each new one noted, so that
# --remove takes away exactly the folders that were not there before.
made=$(mktemp)
trap 'rm -f "$made"' EXIT
make_folder() { # make_folder PATH
  [ -d "$1" ] && return
  make_folder "$(dirname "$1")"
  mkdir "$1"
  echo "folder $1" >>"$made"
}
place() { # place FROM TO: copies one file, noted
  make_folder "$(dirname "$2")"
  cp "$1" "$2"
  echo "file $2" >>"$made"
}

# The programs and everything they bring, as unpacked; in ~/.local/bin
# the two names the terminal knows them by, unless something else of that
# name is there already.
make_folder "$target"
cp -R "$here/." "$target/"
make_folder "$home_bin"
for program in mm9edit mm9party; do
  link=$home_bin/$program
  if [ -e "$link" ] || [ -L "$link" ]; then
    echo "$link is there already and is left as it is; the installed $program is $target/$program." >&2
    continue
  fi
  ln -s "$target/$program" "$link"
  echo "file $link" >>"$made"
done

# The desktop entry starts the installed launcher by its full path:
# ~/.local/bin is not on every desktop's search path. Quoted, as the
# desktop entry's rules want for a path that may hold a space.
desktop=$data/applications/$id.desktop
make_folder "$data/applications"
sed -e "s|^Exec=mm9edit |Exec=\"$target/mm9edit\" |" "$here/share/applications/$id.desktop" >"$desktop"
echo "file $desktop" >>"$made"

(cd "$here/share" && find icons metainfo man bash-completion -type f) | while IFS= read -r file; do
  place "$here/share/$file" "$data/$file"
done

mv "$made" "$manifest"
trap - EXIT
refresh_caches

echo "mm9edit is installed for $(id -un): the menu has it (Games), and in a terminal"
echo "  $home_bin/mm9edit [FILE]    $home_bin/mm9party find"
case ":$PATH:" in
  *":$home_bin:"*) ;;
  *) echo "($home_bin is not on this shell's PATH: add it, or use the full names.)" ;;
esac
echo "To take it away again: $target/install.sh --remove"
