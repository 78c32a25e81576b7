#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a build's tests again as an unprivileged user, so that nothing passes
# only because root skips the permission checks (a file without write bits,
# say).  scripts/ctest-as-user.sh BUILD_DIR [USER [CTEST_ARGUMENTS...]]
# CTest's arguments replace the default --output-on-failure -j$(nproc).
# Needs root; as a normal user the tests have just run that way already.
set -euo pipefail
build=$(realpath "$1")
user=${2:-nobody}
shift $(($# < 2 ? $# : 2))
ctest_arguments=("$@")
if [[ ${#ctest_arguments[@]} -eq 0 ]]; then
  ctest_arguments=(--output-on-failure -j"$(nproc)")
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "Running as $(id -un) already: no second run as another user."
  exit 0
fi
group=$(id -gn "$user")
as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups "$@"; }

# The user must reach the build tree: let it through any folder on the way
# that keeps others out (search only, no listing).
dir=$build
while [[ $dir != / ]]; do
  if ! as_user test -x "$dir"; then
    echo "Letting $user through $dir (chmod o+x) to reach the build tree."
    chmod o+x "$dir"
  fi
  dir=$(dirname "$dir")
done

home=$(mktemp -d)
# The user's own home, temporary files and run-time folder: Wine finds its
# server's socket through them, so every Wine command here has the same.
in_home() { HOME=$home TMPDIR=$home XDG_RUNTIME_DIR=$home as_user "$@"; }
wine_server=$(dirname "$(realpath "$0")")/wine-server.sh
# shellcheck disable=SC2317 # run by the EXIT trap
clean_up() {
  if [[ -n ${WINEPREFIX:-} ]]; then in_home bash "$wine_server" stop || true; fi
  rm -rf "$home"
}
trap clean_up EXIT
chown "$user:$group" "$home"
# CTest writes its logs under Testing/.
mkdir -p "$build/Testing/Temporary"
chown -R "$user:$group" "$build/Testing"
# A Wine prefix belongs to one user: the Windows build's tests get their
# own, made, and its server ended, before any test starts; then the run's
# server (scripts/wine-server.sh says why).
if [[ -n ${WINEPREFIX:-} ]]; then
  export WINEPREFIX=$home/wine-prefix MM9_WINESERVER_LOG=$home/wineserver.log
  in_home bash "$wine_server" prefix
  in_home bash "$wine_server" start "$MM9_WINESERVER_LOG"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen in_home ctest "${ctest_arguments[@]}"
