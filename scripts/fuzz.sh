#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang in build-fuzz/, makes their seeds with
# the project's own code and runs each target in turn for SECONDS (30
# unless given). Stops at the first report (a sanitizer's or a target's
# own check) with the input that caused it in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS]
# The inputs each run finds are kept in build-fuzz/corpus/ for the next.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi
scripts/install-deps.sh --clang

build="build-fuzz"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMM9_FUZZ=ON -DMM9_GUI=OFF -DBUILD_TESTING=OFF
cmake --build "$build" -j"$(nproc)"

rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/findings"
"$build/fuzz/make_fuzz_corpus" "$build/seeds"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
targets=(fuzz_savegame fuzz_edits fuzz_codepage fuzz_systemreg fuzz_launchers fuzz_partycheck
  fuzz_commandlines)
for target in "${targets[@]}"; do
  printf '\n== %s for %d s\n' "$target" "$seconds"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$build/findings/$target-")
  if [[ $target == fuzz_edits ]]; then
    options+=(-dict=fuzz/edits.dict)
  fi
  mkdir -p "$build/corpus/$target"
  if ! "$build/fuzz/$target" "${options[@]}" "$build/corpus/$target" "$build/seeds/$target"; then
    echo "fuzz: $target failed; the input is in $build/findings/" >&2
    exit 1
  fi
done
