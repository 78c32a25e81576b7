#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh's three ways out, with apt, dpkg and the build stood in for
# by fakes that note how they were called:
#   display      everything installed: builds the two programs only, makes
#                sample.hdr and starts the editor on it
#   no display   says so, prints the party, exits 0
#   no root      packages missing, not root, no sudo: prints the one line to
#                run as root, exits 1, builds nothing
#   tests/scripts/run_paths.sh SOURCE_DIR
# The fakes' bodies are written in single quotes: they expand when a fake runs.
# shellcheck disable=SC2016
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The real tools the scripts use; sudo is left out on purpose.
mkdir -p "$work/tools"
for tool in bash env dirname grep nproc mkdir cat chmod; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done

# Fakes: each notes its arguments in calls.log.
mkdir -p "$work/fakes"
fake() { # fake NAME BODY
  printf '#!%s\necho "%s $*" >>"$FAKE_LOG"\n%s\n' "$(command -v bash)" "$1" "$2" >"$work/fakes/$1"
  chmod +x "$work/fakes/$1"
}
fake id 'echo "$FAKE_UID"'
fake dpkg-query '[[ -z ${FAKE_MISSING:-} ]] && echo "install ok installed"; true'
fake apt-get ''
# The build leaves two fake programs behind: mm9party makes and dumps a
# sample, mm9edit only notes how it was started.
fake cmake '
[[ $1 == --build ]] || exit 0
mkdir -p "$2/tools" "$2/src/app"
printf "#!%s\necho \"mm9party \$*\" >>\"\$FAKE_LOG\"\n[[ \$1 == sample ]] && echo sample >\"\$2\"\n[[ \$1 == dump ]] && echo THE-PARTY\ntrue\n" "$(command -v bash)" >"$2/tools/mm9party"
printf "#!%s\necho \"mm9edit \$*\" >>\"\$FAKE_LOG\"\n" "$(command -v bash)" >"$2/src/app/mm9edit"
chmod +x "$2/tools/mm9party" "$2/src/app/mm9edit"'

check() { # check CASE WHAT CONDITION...
  local name=$1 what=$2
  shift 2
  if ! "$@"; then
    echo "FAIL: $name: $what" >&2
    failures=$((failures + 1))
  fi
}
has() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
started() { grep -q "^$2" "$1"; }  # a fake noted a run of program $2
not_started() { ! started "$@"; }

# run CASE [VAR=VALUE...]: a fresh copy of the two scripts, run with the fakes.
run() {
  local name=$1
  shift
  local repo="$work/$name"
  mkdir -p "$repo/scripts"
  cp "$source_dir/scripts/run.sh" "$source_dir/scripts/install-deps.sh" "$repo/scripts/"
  : >"$repo/calls.log"
  status=0
  env -i PATH="$work/fakes:$work/tools" FAKE_LOG="$repo/calls.log" FAKE_UID=0 "$@" \
    bash "$repo/scripts/run.sh" >"$repo/out" 2>"$repo/err" || status=$?
  log=$repo/calls.log out=$repo/out err=$repo/err
}

run display DISPLAY=:99
check display "exit status $status" test "$status" -eq 0
check display "not built as the two programs, optimised, without tests" \
  has "$log" "cmake --build build-run -j"
check display "builds more than the two programs" has "$log" "--target mm9edit mm9party"
check display "configured with tests" has "$log" "-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF"
check display "no sample.hdr made" test -f "$work/display/sample.hdr"
check display "the editor was not started on the sample" has "$log" "mm9edit sample.hdr"
check display "installed something" not_started "$log" apt-get

run nodisplay
check "no display" "exit status $status" test "$status" -eq 0
check "no display" "does not say there is no display" has "$err" "No display here"
check "no display" "the party was not printed" has "$out" THE-PARTY
check "no display" "the editor was started" not_started "$log" mm9edit

run noroot DISPLAY=:99 FAKE_UID=1000 FAKE_MISSING=1
check "no root" "exit status $status" test "$status" -eq 1
check "no root" "no line to run as root" has "$err" "apt-get update && apt-get install -y build-essential cmake"
check "no root" "the test tools were asked for" lacks "$err" "xdotool"
check "no root" "apt-get ran" not_started "$log" apt-get
check "no root" "it built anyway" not_started "$log" cmake

if ((failures)); then
  exit 1
fi
echo "PASS: run.sh with a display, without one, and without root or sudo"
