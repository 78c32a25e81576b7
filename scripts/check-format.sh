#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file in the repository is formatted as .clang-format says.
#   scripts/check-format.sh        list the files clang-format would change; exit 1 if any
#   scripts/check-format.sh --fix  reformat those files in place
# The code is formatted with clang-format 14 (.clang-format says so): each
# major version lays some constructs out its own way, so another version
# would call formatted files wrong. clang-format-14 is used when installed,
# else clang-format if it is version 14; with only another version there is
# nothing to judge with, and the check says so and passes (--fix refuses).
# CLANG_FORMAT names another binary when needed.
set -euo pipefail
formatted_with=14

usage() {
  echo "usage: $0 [--fix]" >&2
  exit 2
}

fix=false
case $# in
  0) ;;
  1) [[ $1 == --fix ]] || usage; fix=true ;;
  *) usage ;;
esac

major_version() { # major_version BINARY: 14 for "Debian clang-format version 14.0.6"
  "$1" --version | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p'
}

clang_format=${CLANG_FORMAT:-}
if [[ -z $clang_format ]]; then
  for candidate in "clang-format-$formatted_with" clang-format; do
    if command -v "$candidate" >/dev/null; then
      clang_format=$candidate
      [[ $(major_version "$candidate") == "$formatted_with" ]] && break
    fi
  done
fi
if [[ -z $clang_format ]] || ! command -v "$clang_format" >/dev/null; then
  echo "check-format: ${clang_format:-clang-format} not found (install clang-format-$formatted_with)" >&2
  exit 2
fi
version=$(major_version "$clang_format")
if [[ $version != "$formatted_with" ]]; then
  echo "check-format: not checked: the code is formatted with clang-format $formatted_with," >&2
  echo "  and only clang-format ${version:-of an unknown version} ($clang_format) is installed here." >&2
  echo "  Install clang-format-$formatted_with (Debian 12 has it), or set CLANG_FORMAT to one." >&2
  $fix && exit 2
  exit 0
fi

cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

# A broken .clang-format would otherwise show up as every file being wrong.
"$clang_format" --dump-config >/dev/null

files=()
while IFS= read -r -d '' file; do
  [[ -f $file ]] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')

if [[ ${#files[@]} -eq 0 ]]; then
  echo "check-format: no C++ files found" >&2
  exit 2
fi

if $fix; then
  "$clang_format" -i -- "${files[@]}"
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  "$clang_format" --dry-run --Werror -- "$file" >/dev/null 2>&1 || unformatted+=("$file")
done

if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "check-format: ${#unformatted[@]} of ${#files[@]} files are not formatted ($("$clang_format" --version)):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Run scripts/check-format.sh --fix to reformat them." >&2
  exit 1
fi
echo "check-format: all ${#files[@]} files are formatted"
