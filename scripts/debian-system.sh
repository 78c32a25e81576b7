# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Minimal Debian systems for the tests of the portable build and the package
# on other releases than this machine's; sourced, not run.
#   debian_system SUITE [PACKAGE...]   prints the folder of a minimal SUITE
#                                      (debootstrap --variant=minbase) with
#                                      PACKAGE... in it, made once a day
#   in_system FOLDER COMMAND...        runs COMMAND as root inside a fresh
#                                      copy of that system: what it changes
#                                      is gone afterwards
# The systems are kept in $MM9_CACHE/debian (default ~/.cache/mm9edit),
# under the suite, the day and the packages, so that a second run the same
# day starts at once; a new day's system replaces the older one. In a
# system, /proc, /dev and the host's X sockets (/tmp/.X11-unix) are the
# host's, so a program inside shows its windows on an X server run outside;
# IN_SYSTEM_BIND="HOST:INSIDE ..." binds further folders.

debian_cache=${MM9_CACHE:-$HOME/.cache/mm9edit}/debian

# The archive this machine installs Debian from (a mirror, a proxy or an
# offline cache, as its own apt sources say); it serves the other releases
# too. apt reads the sources, in either format, and names each archive: the
# one of this machine's own release (not its -updates or -security).
debian_system_archive() {
  local uri codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
  # shellcheck disable=SC2016 # $(REPO_URI) is apt's field, not the shell's
  uri=$(apt-get indextargets --format '$(REPO_URI)' "Target-Of: deb" "Codename: $codename" "Component: main" |
    sed -n '1p')
  if [[ -z $uri ]]; then
    echo "no Debian ${codename:-release} archive with the main component in this machine's apt sources;" >&2
    echo "  the test systems are made from the archive the system installs from" >&2
    return 1
  fi
  echo "$uri"
}

debian_system() { # debian_system SUITE [PACKAGE...]
  local suite=$1
  shift
  local packages=("$@")
  local key
  key=$(printf '%s\n' "$suite" "${packages[@]}" "$(debootstrap --version)" | sha256sum | cut -c1-8)
  local folder
  folder=$debian_cache/$suite-$(date +%F)-$key
  if [[ -f $folder/.made ]]; then
    echo "$folder"
    return
  fi
  local archive
  archive=$(debian_system_archive)
  echo "making a minimal Debian $suite in $folder (debootstrap, about two minutes)" >&2
  rm -rf "$folder" "$folder.partial"
  mkdir -p "$debian_cache"
  local include=()
  if ((${#packages[@]})); then include=("--include=$(IFS=,; echo "${packages[*]}")"); fi
  debootstrap --variant=minbase "${include[@]}" "$suite" "$folder.partial" "$archive" \
    >"$folder.log" 2>&1 || { tail -20 "$folder.log" >&2; return 1; }
  # The package lists, for apt inside: the test installs from the archive.
  cp /etc/resolv.conf "$folder.partial/etc/resolv.conf"
  chroot "$folder.partial" apt-get update -qq >>"$folder.log" 2>&1 || { tail -20 "$folder.log" >&2; return 1; }
  chroot "$folder.partial" apt-get clean
  mv "$folder.partial" "$folder"
  touch "$folder/.made"
  rm -f "$folder.log"
  # Older days' systems of this suite and these packages are not used again.
  local old
  for old in "$debian_cache/$suite"-*-"$key"; do
    [[ $old == "$folder" || ! -d $old ]] || rm -rf "$old"
  done
  echo "$folder"
}

in_system() { # in_system FOLDER COMMAND...
  local lower=$1
  shift
  local scratch
  scratch=$(mktemp -d "$debian_cache/run.XXXXXX")
  # A mount namespace of its own: the overlay and the binds vanish with it,
  # however the command ends.
  local status=0
  # shellcheck disable=SC2016 # the inner script expands its own arguments
  unshare --mount --propagation private bash -euo pipefail -c '
    lower=$1 scratch=$2
    shift 2
    mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
    root=$scratch/root
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mkdir -p "$root/tmp/.X11-unix"
    [[ -d /tmp/.X11-unix ]] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    for bind in ${IN_SYSTEM_BIND:-}; do
      mkdir -p "$root/${bind#*:}"
      mount --bind "${bind%%:*}" "$root/${bind#*:}"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
  ' in_system "$lower" "$scratch" "$@" || status=$?
  rm -rf "$scratch"
  return "$status"
}
