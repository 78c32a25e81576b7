#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file in the repository is formatted as .clang-format says.
#   scripts/check-format.sh        list the files clang-format would change; exit 1 if any
#   scripts/check-format.sh --fix  reformat those files in place
# CLANG_FORMAT names another binary (clang-format-14, say) when needed.
set -euo pipefail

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

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (install clang-format)" >&2
  exit 2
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
