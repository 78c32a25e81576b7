#!/usr/bin/env bash
# Start-up cost of the editor against an empty Qt main window.
#
# Usage: scripts/bench-startup.sh [build-dir] [runs]
#
# Launches build-dir/src/app/mm9edit and build-dir/startup/mm9barewindow
# alternately, `runs` times each (10 by default), on a private Xvfb display.
# With MM9_EXIT_AFTER_FIRST_PAINT set, each program prints the wall-clock
# time at which its window's first frame was painted and its peak resident
# memory, then quits. The launch time is taken here just before the program
# is started, so the figure covers loading, start-up and the first paint.
# Also launches build-dir/startup/mm9plainwindow, a window of as many stock
# Qt controls as the editor has. Prints the medians of all three and the
# editor's ratios to the bare window and to the plain one.
set -euo pipefail

build=${1:-build}
runs=${2:-10}
editor=$build/src/app/mm9edit
bare=$build/startup/mm9barewindow
plain=$build/startup/mm9plainwindow
for program in "$editor" "$bare" "$plain"; do
    [[ -x $program ]] || { echo "not built: $program" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }

# A display of our own, so nothing else draws while we measure.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done

export DISPLAY=$display QT_QPA_PLATFORM=xcb MM9_EXIT_AFTER_FIRST_PAINT=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

# One launch: prints "milliseconds-to-first-paint peak-rss-kib".
measure() {
    local start output paint rss
    start=${EPOCHREALTIME/./}                   # microseconds
    output=$("$1" 2>/dev/null)
    read -r _ paint _ rss <<<"$output"
    [[ -n ${paint:-} ]] || { echo "no first paint from $1" >&2; exit 1; }
    awk -v p="$paint" -v s="$start" -v r="$rss" 'BEGIN { printf "%.1f %d\n", (p / 1000 - s) / 1000, r }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One warm-up launch of each fills the page cache; it is not counted.
measure "$bare" >/dev/null
measure "$plain" >/dev/null
measure "$editor" >/dev/null

editor_ms=() editor_kib=() bare_ms=() bare_kib=() plain_ms=() plain_kib=()
for ((i = 0; i < runs; i++)); do
    read -r ms kib < <(measure "$bare");   bare_ms+=("$ms");   bare_kib+=("$kib")
    read -r ms kib < <(measure "$plain");  plain_ms+=("$ms");  plain_kib+=("$kib")
    read -r ms kib < <(measure "$editor"); editor_ms+=("$ms"); editor_kib+=("$kib")
done
pm=$(printf '%s\n' "${plain_ms[@]}" | median)
pk=$(printf '%s\n' "${plain_kib[@]}" | median)

em=$(printf '%s\n' "${editor_ms[@]}" | median)
bm=$(printf '%s\n' "${bare_ms[@]}" | median)
ek=$(printf '%s\n' "${editor_kib[@]}" | median)
bk=$(printf '%s\n' "${bare_kib[@]}" | median)

printf '%-14s %22s %16s\n' "" "launch to first paint" "peak RSS"
printf '%-14s %19.1f ms %12.1f MiB\n' "bare window" "$bm" "$(awk -v k="$bk" 'BEGIN { print k / 1024 }')"
printf '%-14s %19.1f ms %12.1f MiB\n' "130 controls" "$pm" "$(awk -v k="$pk" 'BEGIN { print k / 1024 }')"
printf '%-14s %19.1f ms %12.1f MiB\n' "mm9edit" "$em" "$(awk -v k="$ek" 'BEGIN { print k / 1024 }')"
printf '%-14s %20.2fx %15.2fx\n' "ratio to bare" "$(awk -v a="$em" -v b="$bm" 'BEGIN { print a / b }')" \
    "$(awk -v a="$ek" -v b="$bk" 'BEGIN { print a / b }')"
printf '%-14s %20.2fx %15.2fx\n' "ratio to 130" "$(awk -v a="$em" -v b="$pm" 'BEGIN { print a / b }')" \
    "$(awk -v a="$ek" -v b="$pk" 'BEGIN { print a / b }')"
echo "($runs runs each, alternating; medians)"
