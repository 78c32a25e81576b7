#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/check-format.sh with the clang-format versions a system may have,
# stood in for by fakes that call every file wrong and note that they ran:
#   only another version      says which version judges and which is here,
#                             passes, and judges nothing
#   only another, with --fix  refuses, and formats nothing
#   the project's version     judges (and the fake calls the files wrong)
#   tests/scripts/format_versions.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fake() { # fake FOLDER NAME VERSION
  mkdir -p "$1"
  cat >"$1/$2" <<FAKE
#!$(command -v bash)
case \$1 in
  --version) echo "Debian clang-format version $3.1.8" ;;
  --dump-config) ;;
  *) echo "\$*" >>"$work/judged.log"; exit 1 ;;
esac
FAKE
  chmod +x "$1/$2"
}
# The real tools the script uses, and no real clang-format.
mkdir -p "$work/tools"
for tool in bash git sed dirname; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
fake "$work/newer" clang-format 19
fake "$work/project" clang-format-14 14

check() { # check CASE WHAT CONDITION...
  local name=$1 what=$2
  shift 2
  "$@" || { echo "FAIL: $name: $what" >&2; failures=$((failures + 1)); }
}
# The tests also run as another user than the clone's owner, whose
# repository git would otherwise refuse to list.
run() { # run FOLDER [ARGUMENT]: sets status and output
  rm -f "$work/judged.log"
  status=0
  output=$(PATH="$1:$work/tools" CLANG_FORMAT='' \
    GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0='*' \
    bash "$source_dir/scripts/check-format.sh" "${@:2}" 2>&1) || status=$?
}
judged() { [[ -s $work/judged.log ]]; }

run "$work/newer"
check "only another version" "passes" test "$status" = 0
check "only another version" "names both versions" \
  grep -q "formatted with clang-format 14.*only clang-format 19" <<<"${output//$'\n'/ }"
check "only another version" "judges nothing" test ! -e "$work/judged.log"

run "$work/newer" --fix
check "only another, with --fix" "refuses" test "$status" = 2
check "only another, with --fix" "formats nothing" test ! -e "$work/judged.log"

run "$work/project:$work/newer"
check "the project's version" "judges, and fails on the files called wrong" test "$status" = 1
check "the project's version" "its judge is clang-format-14" judged

if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "all passed"
