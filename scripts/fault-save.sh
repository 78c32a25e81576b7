#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails a real save on a real file, one system call at a time, and kills
# saves at random moments; says what the savegame holds afterwards.
#   scripts/fault-save.sh [MM9PARTY] [faults|kills|syscalls|burst|double|stall|pairs|all] [KILLS]
#
#   faults    every pwrite64 of an all-fields save in turn refused with EIO,
#             then faked short (nothing written, 1 reported), the fsync
#             refused, and reads of each phase refused: N, exit status, and
#             whether the file was restored byte for byte
#   kills     KILLS (default 300) one-field and all-fields saves killed with
#             SIGKILL at a random moment: how many files are old, new, mixed
#   syscalls  system calls on the savegame of one Open (dump) and of saves
#             that change nothing, one field, every field
#   burst     how long an all-fields save takes from its first pwrite64 to
#             its last, over 50 saves (a preloaded shim notes the times)
#   double    the flush refused, and a second fault inside the rollback, at
#             every one of its calls on the savegame in turn
#   stall     an all-fields save stalled 50 s (longer than the lease-break
#             time) at its first write, its third, and before fsync, while
#             another program opens the file and writes into the party: are
#             its bytes still there (cmp), and what did the save say
#   pairs     PAIRS (default 100) pairs of saves started together on one
#             file: who is refused, with which words, and is the file ever
#             mixed
# Needs strace and python3. Builds nothing: pass the mm9party to measure.
set -euo pipefail
party=$(realpath "${1:-build/tools/mm9party}")
what=${2:-all}
kills=${3:-300}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A copy, so that a rebuild meanwhile cannot pull the program away.
cp "$party" ./mm9party
party=$work/mm9party

"$party" sample orig.hdr >/dev/null
"$party" dump orig.hdr --editable >dump.json
# The largest value apply takes for each field, as its help gives them:
# "Limits: ClassIndex 13, PotionFlags 255, SkillRanks 4, others 2147483647."
"$party" help apply | sed -n 's/^Limits: //p' >limits.txt
# Every field to another value inside what apply accepts; and one level.
python3 - <<'EOF'
import json
limits = {key: int(value) for key, value in
          (part.split(" ") for part in open("limits.txt").read().strip().rstrip(".").split(", "))}
others = limits.pop("others")
def other(key, value):
    return (value + 1) % (limits.get(key, others) + 1)
party = json.load(open("dump.json"))
edits = [{key: [other(key, v) for v in value] if isinstance(value, list) else other(key, value)
          for key, value in character.items()} for character in party["characters"]]
json.dump({"characters": edits}, open("all.json", "w"))
json.dump({"characters": [{"Level": other("Level", party["characters"][2]["Level"]), "index": 2}]},
          open("one.json", "w"))
json.dump({"characters": []}, open("none.json", "w"))
EOF
for edit in one all; do
  cp orig.hdr "new-$edit.hdr"
  "$party" apply "new-$edit.hdr" "$edit.json" >/dev/null
done

# Which calls of one kind, counted over the whole process as strace's
# injection counts them (the loader reads libraries with pread64 too), fall
# on t.hdr in a clean traced save: their numbers, one a line.
calls_on_savegame() { # syscall edit [pattern the call's line must hold]
  cp orig.hdr t.hdr
  strace -qq -y -e trace="$1" -o trace.txt "$party" apply t.hdr "$2.json" >/dev/null 2>&1
  grep -n "^$1(" trace.txt | grep -n "t.hdr>" | grep -e "${3:-}" | cut -d: -f2 || true
}

# One injected save: prints "N  status  restored  message".
inject() { # label syscall fault edit [further strace options]
  cp orig.hdr t.hdr
  local status=0
  strace -qq -e trace="$2" -e inject="$2:$3" "${@:5}" -o /dev/null "$party" apply t.hdr "$4.json" \
    >/dev/null 2>err.txt || status=$?
  local restored=no
  cmp -s t.hdr orig.hdr && restored=yes
  [[ $status == 0 ]] && cmp -s t.hdr "new-$4.hdr" && restored="saved in full"
  printf '%-28s %6s  %-13s %s\n' "$1" "$status" "$restored" "$(head -c 150 err.txt | head -n 1)"
  [[ $restored == no ]] && sed 's/^/    /' err.txt
  return 0
}

faults() {
  local writes reads
  mapfile -t writes < <(calls_on_savegame pwrite64 all)
  mapfile -t reads < <(calls_on_savegame pread64 all)
  echo "An all-fields save: ${#writes[@]} pwrite64 and ${#reads[@]} pread64 on the savegame" \
    "(numbers below count the process's calls, as strace does)."
  printf '%-28s %6s  %-13s %s\n' "injected" "exit" "file restored" "message"
  for n in "${writes[@]}"; do inject "pwrite64 #$n EIO" pwrite64 "error=EIO:when=$n" all; done
  for n in "${writes[@]}"; do inject "pwrite64 #$n short (1)" pwrite64 "retval=1:when=$n" all; done
  inject "fsync EIO" fsync "error=EIO:when=1" all
  inject "fsync EINTR (retried)" fsync "error=EINTR:when=1" all
  # Reads on the savegame: the first of the read walk (292 reads), of the
  # plan (292), of the layout counts read again after the writes (16), and
  # the first and the last of the read-back.
  for i in 0 292 588 600 $((${#reads[@]} - 1)); do
    inject "pread64 #${reads[$i]} EIO" pread64 "error=EIO:when=${reads[$i]}" all
  done
  inject "pwrite64 #1 EIO, one field" pwrite64 "error=EIO:when=1" one
  # Locking and closing the savegame.
  local flocks leases getleases closes
  mapfile -t flocks < <(calls_on_savegame flock all LOCK_EX)
  mapfile -t leases < <(calls_on_savegame fcntl all "F_SETLEASE, F_WRLCK")
  mapfile -t getleases < <(calls_on_savegame fcntl all F_GETLEASE)
  mapfile -t closes < <(calls_on_savegame close all)
  inject "flock EIO" flock "error=EIO:when=${flocks[0]}" all
  inject "flock EINTR (retried)" flock "error=EINTR:when=${flocks[0]}" all
  inject "lease EIO" fcntl "error=EIO:when=${leases[0]}" all
  # The lease is asked before every write, after the writes and after the
  # flush; a later answer that it is still held vouches for earlier writes.
  inject "lease lost before the first write" fcntl "retval=2:when=${getleases[0]}" all
  inject "lease lost before the 2nd write" fcntl "retval=2:when=${getleases[1]}" all
  inject "lease lost after the flush" fcntl "retval=2:when=${getleases[-1]}" all
  inject "lease query EIO, 2nd write" fcntl "error=EIO:when=${getleases[1]}" all
  inject "close EIO after the save" close "error=EIO:when=${closes[-1]}" all
}

# The calls of one kind on t.hdr inside the rollback of an all-fields save
# whose fsync failed: their numbers, counted over the process.
rollback_calls() { # syscall
  cp orig.hdr t.hdr
  strace -qq -y -e trace="$1,fsync" -e inject=fsync:error=EIO:when=1 -o trace.txt "$party" apply t.hdr all.json \
    >/dev/null 2>&1 || true
  awk -v call="$1" '$0 ~ "^fsync\\(" { flushed = 1 } $0 ~ "^" call "\\(" { n++; if (flushed && /t.hdr>/) print n }' trace.txt
}

double_faults() {
  local calls n
  printf '%-36s %6s  %-13s %s\n' "fsync EIO, then inside the rollback" "exit" "file restored" "message"
  for call in pwrite64 pread64 newfstatat; do
    mapfile -t calls < <(rollback_calls "$call")
    for n in "${calls[@]}"; do
      inject "$call #$n EIO" "$call,fsync" "error=EIO:when=$n" all -e inject=fsync:error=EIO:when=1
      [[ $call == pwrite64 ]] &&
        inject "$call #$n short (1)" "$call,fsync" "retval=1:when=$n" all -e inject=fsync:error=EIO:when=1
    done
  done
  inject "fsync #2 EIO (the restore's)" fsync "error=EIO:when=1..2" all
  inject "one field: pwrite64 #2 short (1)" pwrite64,fsync "retval=1:when=2" one -e inject=fsync:error=EIO:when=1
}

# The other program: waits for the save to hold the file, opens it for
# writing (the kernel lets it in once the lease-break time has passed),
# writes its own bytes into the party and keeps them in other.bin.
other_program() {
  python3 - <<'OTHER'
import os, time
inode = os.stat("t.hdr").st_ino
while not any(f":{inode} " in line and "LEASE" in line for line in open("/proc/locks")):
    time.sleep(0.01)
time.sleep(1)  # the save is inside its stall by now: it takes milliseconds
fd = os.open("t.hdr", os.O_RDWR)  # blocks until the lease is broken
mine = b"\xa5\x5a\xa5\x5a"
for offset in (120153, 120213, 120993):
    os.pwrite(fd, mine, offset)
os.close(fd)
open("other.bin", "wb").write(mine)
OTHER
}

stall() {
  local label stall_at
  echo "lease-break-time: $(cat /proc/sys/fs/lease-break-time) s; stall 50 s"
  for run in "at the first write:pwrite64:1" "at the third write:pwrite64:3" "before fsync:fsync:1"; do
    label=${run%%:*} stall_at=${run#*:}
    cp orig.hdr t.hdr
    rm -f other.bin
    local status=0 start=$SECONDS
    strace -qq -e trace="${stall_at%%:*}" -e inject="${stall_at%%:*}:delay_enter=50000000:when=${stall_at##*:}" -o /dev/null \
      "$party" apply t.hdr all.json >/dev/null 2>err.txt &
    local saver=$!
    other_program
    wait "$saver" || status=$?
    local kept=""
    for offset in 120153 120213 120993; do
      if cmp -s -i "$offset:0" -n 4 t.hdr other.bin; then kept+=" $offset kept"; else kept+=" $offset LOST"; fi
    done
    printf 'stall %s: %d s, exit %d; the other program'"'"'s bytes:%s\n' "$label" $((SECONDS - start)) "$status" "$kept"
    sed 's/^/    /' err.txt
  done
}

pairs() {
  local both=0 one=0 none=0 mixed=0
  : >texts.txt
  local count=${PAIRS:-100}
  for ((i = 0; i < count; i++)); do
    cp orig.hdr t.hdr
    local a=0 b=0
    "$party" apply t.hdr all.json >/dev/null 2>a.txt &
    local pa=$!
    "$party" apply t.hdr one.json >/dev/null 2>b.txt &
    local pb=$!
    wait "$pa" || a=$?
    wait "$pb" || b=$?
    if [[ $a == 0 && $b == 0 ]]; then ((both += 1)); elif [[ $a == 0 || $b == 0 ]]; then ((one += 1)); else ((none += 1)); fi
    # Both edits give Character3 the same level, so any order ends in new-all.
    cmp -s t.hdr new-all.hdr || cmp -s t.hdr new-one.hdr || cmp -s t.hdr orig.hdr || ((mixed += 1))
    cat a.txt b.txt >>texts.txt
  done
  echo "$count pairs: $both both saved, $one one refused, $none both refused; $mixed mixed files"
  sed -E 's/(file|into) [^ ]*t\.hdr/\1 t.hdr/' texts.txt | sort | uniq -c
}

# The span from the first to the last pwrite64 of an all-fields save, in
# microseconds: the time in which a kill leaves some fields old, some new.
# A tracer would stop the program at every call it watches and stretch the
# span many times over, so a small preloaded shim notes the time of each
# pwrite64 instead.
burst() {
  cat >shim.c <<'SHIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
static double first, last;
ssize_t pwrite(int fd, const void *buf, size_t n, off_t off)
{
    static ssize_t (*real)(int, const void *, size_t, off_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    last = t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    if (!first)
        first = last;
    return real(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off) { return pwrite(fd, buf, n, off); }
__attribute__((destructor)) static void report(void)
{
    FILE *out = fopen("span.txt", "w");
    fprintf(out, "%.0f\n", last - first);
    fclose(out);
}
SHIM
  cc -shared -fPIC -O2 -o shim.so shim.c -ldl
  local spans=()
  for ((i = 0; i < 50; i++)); do
    cp orig.hdr t.hdr
    LD_PRELOAD=$PWD/shim.so "$party" apply t.hdr all.json >/dev/null
    spans+=("$(cat span.txt)")
  done
  printf '%s\n' "${spans[@]}" | sort -n | awk '{v[NR] = $1} END {printf "first to last pwrite64 of an all-fields save, %d runs: min %d us, median %d us, max %d us\n", NR, v[1], v[int((NR + 1) / 2)], v[NR]}'
}

classify_kills() { # edit count
  local old=0 new=0 mixed=0
  for ((i = 0; i < $2; i++)); do
    cp orig.hdr t.hdr
    python3 -c '
import os, random, signal, subprocess, sys, time
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(random.uniform(0, float(os.environ["SPAN"])))
p.send_signal(signal.SIGKILL)
p.wait()' "$party" apply t.hdr "$1.json"
    if cmp -s t.hdr orig.hdr; then ((old += 1)); elif cmp -s t.hdr "new-$1.hdr"; then ((new += 1)); else ((mixed += 1)); fi
  done
  printf '%-12s %5d kills: %4d old, %4d new, %4d mixed\n' "$1 field(s)" "$2" "$old" "$new" "$mixed"
}

kill_saves() {
  # Spread the kills over a whole run of the tool, measured here.
  cp orig.hdr t.hdr
  local start end
  start=$(date +%s%N)
  "$party" apply t.hdr all.json >/dev/null
  end=$(date +%s%N)
  export SPAN
  SPAN=$(python3 -c "print(($end - $start) / 1e9 * 1.2)")
  echo "Kills spread over ${SPAN}s, the length of one run and a fifth."
  classify_kills one "$kills"
  classify_kills all "$kills"
}

syscalls() {
  for run in "open (dump):dump" "save, nothing changed:none" "save, one field:one" "save, every field:all"; do
    local label=${run%%:*} edit=${run##*:}
    cp orig.hdr t.hdr
    if [[ $edit == dump ]]; then
      strace -qq -y -o trace.txt "$party" dump t.hdr >/dev/null
    else
      strace -qq -y -o trace.txt "$party" apply t.hdr "$edit.json" >/dev/null
    fi
    grep -F 't.hdr>' trace.txt | sed -E 's/^([a-z0-9_]+)\(.*/\1/' | sort | uniq -c |
      awk -v l="$label" '{s = s " " $2 "=" $1; t += $1} END {printf "%-24s %4d:%s\n", l, t, s}'
  done
}

case $what in
  faults) faults ;;
  kills) kill_saves ;;
  syscalls) syscalls ;;
  burst) burst ;;
  double) double_faults ;;
  stall) stall ;;
  pairs) pairs ;;
  all) syscalls; faults; double_faults; burst; pairs; kill_saves ;;
  *) echo "usage: $0 [MM9PARTY] [faults|kills|syscalls|burst|double|stall|pairs|all] [KILLS]" >&2; exit 2 ;;
esac
