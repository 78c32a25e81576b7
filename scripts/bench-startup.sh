#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up cost of the editor against an empty Qt main window.
#
# Usage: scripts/bench-startup.sh [build-dir] [runs] [other-build-dir...]
#
# Launches build-dir/startup/mm9editprobed (the editor built with the
# probe) and build-dir/startup/mm9barewindow alternately, `runs` times
# each (10 by default), on a private Xvfb display.
# With MM9_EXIT_AFTER_FIRST_PAINT set, each program prints the wall-clock
# time at which its window's first frame was painted and its peak resident
# memory, then quits. The launch time is taken here just before the program
# is started, so the figure covers loading, start-up and the first paint.
# Also launches build-dir/startup/mm9plainwindow, a window of as many stock
# Qt controls as the editor has. Prints the medians of all three and the
# editor's ratios to the bare window and to the plain one.
# A Windows build directory (scripts/windows.sh build: build-windows) has
# the same programs as .exe files; they run under Wine (MM9_WINE), all
# three alike.
# The editors of further build directories (another version, say) join
# the same alternation and are reported beside it, against the same
# reference windows.
set -euo pipefail

build=${1:-build}
runs=${2:-10}
others=("${@:3}")
suffix=
runner=()
if [[ -f $build/startup/mm9barewindow.exe ]]; then
    suffix=.exe
    runner=("${MM9_WINE:-/usr/lib/wine/wine64}")
    export WINEDEBUG=${WINEDEBUG:--all}
fi
bare=$build/startup/mm9barewindow$suffix
plain=$build/startup/mm9plainwindow$suffix
editors=("$build/startup/mm9editprobed$suffix")
for other in "${others[@]}"; do editors+=("$other/startup/mm9editprobed$suffix"); done
for program in "${editors[@]}" "$bare" "$plain"; do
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
    output=$("${runner[@]}" "$1" 2>/dev/null)
    read -r _ paint _ rss <<<"$output"
    [[ -n ${paint:-} ]] || { echo "no first paint from $1" >&2; exit 1; }
    awk -v p="$paint" -v s="$start" -v r="$rss" 'BEGIN { printf "%.1f %d\n", (p / 1000 - s) / 1000, r }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One warm-up launch of each fills the page cache; it is not counted.
measure "$bare" >/dev/null
measure "$plain" >/dev/null
for editor in "${editors[@]}"; do measure "$editor" >/dev/null; done

declare -A ms kib # program -> its figures, one per line
for ((i = 0; i < runs; i++)); do
    for program in "$bare" "$plain" "${editors[@]}"; do
        read -r m k < <(measure "$program")
        ms[$program]+="$m"$'\n' kib[$program]+="$k"$'\n'
    done
done
medians() { # program -> "milliseconds KiB"
    echo "$(printf '%s' "${ms[$1]}" | median) $(printf '%s' "${kib[$1]}" | median)"
}
read -r bm bk < <(medians "$bare")
read -r pm pk < <(medians "$plain")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
mib() { awk -v k="$1" 'BEGIN { print k / 1024 }'; }

printf '%-14s %22s %16s\n' "" "launch to first paint" "peak RSS"
printf '%-14s %19.1f ms %12.1f MiB\n' "bare window" "$bm" "$(mib "$bk")"
printf '%-14s %19.1f ms %12.1f MiB\n' "130 controls" "$pm" "$(mib "$pk")"
for editor in "${editors[@]}"; do
    read -r em ek < <(medians "$editor")
    label=mm9edit
    [[ $editor == "${editors[0]}" ]] || label="mm9edit of ${editor%/startup/mm9editprobed}"
    echo
    printf '%s\n' "$label"
    printf '%-14s %19.1f ms %12.1f MiB\n' "" "$em" "$(mib "$ek")"
    printf '%-14s %20.2fx %15.2fx\n' "ratio to bare" "$(ratio "$em" "$bm")" "$(ratio "$ek" "$bk")"
    printf '%-14s %20.2fx %15.2fx\n' "ratio to 130" "$(ratio "$em" "$pm")" "$(ratio "$ek" "$pk")"
done
echo "($runs runs each, alternating; medians)"
