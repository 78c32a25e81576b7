#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mm9party find against GNU find on a synthetic home of 200,000 files in
# 20,000 folders: caches, documents and other Flatpak apps beside a Steam
# library (games and ten Proton prefixes), a Flatpak Steam, three Wine
# prefixes (each with a system.reg of 1.7 MB as Wine's, in several code
# pages), launchers' settings and a link loop. With the cache warm, the two
# run interleaved (their order alternating) ROUNDS times and the medians
# are printed: on a busy machine both suffer alike. Then strace shows the
# system calls of one run and every file it opened that is not a folder.
#   scripts/bench-find.sh MM9PARTY [ROUNDS] [OTHER_MM9PARTY]
# OTHER_MM9PARTY (another version, say) runs in the same rounds, on the
# same home, and its median is printed beside.
# Needs python3 (to build the home quickly) and strace.
set -euo pipefail
party=$(realpath "$1")
rounds=${2:-7}
other=${3:+$(realpath "$3")}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home

python3 - "$home" "$party" <<'EOF'
import os, subprocess, sys

home, party = sys.argv[1], sys.argv[2]
made = {"folders": 0, "files": 0}

def tree(root, folders, files=10):
    """folders folders below root (itself one of them), ten to a parent, each
    with `files` empty files."""
    queue, count = [root], 0
    while queue and count < folders:
        folder = queue.pop(0)
        os.makedirs(folder, exist_ok=True)
        count += 1
        for i in range(files):
            open(os.path.join(folder, "file%d.dat" % i), "w").close()
        queue.extend(os.path.join(folder, "d%d" % i) for i in range(10))
    made["folders"] += count
    made["files"] += count * files

def system_reg(root, acp):
    """A prefix's system.reg as Wine writes it: 1.7 MB, its Codepage key 31 kB
    before the end."""
    filler = '[Software\\\\Classes\\\\Filler] 1797597959\n"Value"="%s"\n\n' % ("x" * 40)
    head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
    key = ('[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1797597959\n'
           '"ACP"="%d"\n"MACCP"="10000"\n"OEMCP"="866"\n\n' % acp)
    with open(os.path.join(root, "system.reg"), "w") as f:
        f.write(head + filler * (1677000 // len(filler)) + key + filler * (31000 // len(filler)))

def prefix(root, folders, acp=1252):
    """A Wine prefix: most of it the system's own folder."""
    os.makedirs(root, exist_ok=True)
    system_reg(root, acp)
    tree(os.path.join(root, "drive_c/windows"), folders * 70 // 100)
    tree(os.path.join(root, "drive_c/Program Files/Common Files"), folders * 20 // 100)
    tree(os.path.join(root, "drive_c/users/steamuser"), folders * 10 // 100)
    os.makedirs(os.path.join(root, "dosdevices"), exist_ok=True)
    os.symlink("../drive_c", os.path.join(root, "dosdevices/c:"))
    os.symlink("/", os.path.join(root, "dosdevices/z:"))

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)

steam = os.path.join(home, ".local/share/Steam")
# Not the game's places: caches, documents, projects, other Flatpak apps.
tree(os.path.join(home, ".cache"), 4000)
tree(os.path.join(home, "Documents"), 3000)
tree(os.path.join(home, "src"), 2000)
tree(os.path.join(home, ".var/app/org.example.Browser"), 1000)
# The places: a Steam library's games and ten Proton prefixes, a Flatpak
# Steam library, three Wine prefixes.
tree(os.path.join(steam, "steamapps/common"), 3000)
for game in range(10):
    prefix(os.path.join(steam, "steamapps/compatdata/%d/pfx" % (1000 + game)), 300, 1250 if game == 4 else 1252)
tree(os.path.join(home, ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common"), 1000)
for root, acp in ((".wine", 1251), (".local/share/wineprefixes/mm9", 1252), ("Games/might-and-magic-9", 1253)):
    prefix(os.path.join(home, root), 1000, acp)
os.symlink("..", os.path.join(home, ".wine/drive_c/loop"))
os.symlink(home, os.path.join(home, "Documents/home"))
# The launchers' settings.
write(os.path.join(steam, "steamapps/libraryfolders.vdf"),
      '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' % steam)
write(os.path.join(home, ".config/lutris/games/might-and-magic-9-1.yml"),
      "game:\n  exe: mm9.exe\n  prefix: %s/Games/might-and-magic-9\n" % home)
write(os.path.join(home, ".config/heroic/GamesConfig/mm9.json"),
      '{"mm9": {"winePrefix": "%s/Games/Heroic/Prefixes/mm9"}}' % home)
# Savegames, an image's header and a save cut short.
saves = [".wine/drive_c/GOG Games/Might and Magic 9/Saves",
         ".local/share/Steam/steamapps/compatdata/1004/pfx/drive_c/Program Files/Might and Magic 9/Saves",
         "Games/might-and-magic-9/drive_c/GOG Games/Might and Magic 9/Saves"]
for number, folder in enumerate(saves):
    os.makedirs(os.path.join(home, folder), exist_ok=True)
    for i in range(3):
        subprocess.run([party, "sample", os.path.join(home, folder, "save%d%02d.hdr" % (number, i)),
                        "--seed", str(number * 10 + i)], check=True, stdout=subprocess.DEVNULL)
with open(os.path.join(home, "Documents/sky.hdr"), "wb") as f:
    f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 256 +X 256\n" + os.urandom(200000))
with open(os.path.join(home, ".wine/drive_c/short.hdr"), "wb") as f:
    f.write(b"\0" * 1000)
print("home: %d folders, %d files (%s)" % (made["folders"], made["files"], home))
EOF

reference() { find "$home" -iname '*.hdr' >/dev/null; }
ours() { HOME=$home "$party" find >/dev/null; }
theirs() { HOME=$home "$other" find >/dev/null; }
milliseconds() { # milliseconds COMMAND: how long it took
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm: both once, and what find finds.
reference
HOME=$home "$party" find | sed "s|$home|~|"
echo
echo "round  find -iname (ms)  mm9party find (ms)"
: >"$work/reference.ms"
: >"$work/ours.ms"
: >"$work/theirs.ms"
for ((round = 1; round <= rounds; round++)); do
  t=
  if ((round % 2)); then
    r=$(milliseconds reference)
    o=$(milliseconds ours)
    [[ -n $other ]] && t=$(milliseconds theirs)
  else
    [[ -n $other ]] && t=$(milliseconds theirs)
    o=$(milliseconds ours)
    r=$(milliseconds reference)
  fi
  echo "$r" >>"$work/reference.ms"
  echo "$o" >>"$work/ours.ms"
  [[ -n $t ]] && echo "$t" >>"$work/theirs.ms"
  printf '%5d  %17d  %18d  %s\n' "$round" "$r" "$o" "${t:+other: $t}"
done
r=$(median <"$work/reference.ms")
o=$(median <"$work/ours.ms")
echo "median find -iname: $r ms; mm9party find: $o ms; ratio $(awk -v o="$o" -v r="$r" 'BEGIN { printf "%.2f", o / r }')"
if [[ -n $other ]]; then
  t=$(median <"$work/theirs.ms")
  echo "median $other find: $t ms; ratio $(awk -v t="$t" -v r="$r" 'BEGIN { printf "%.2f", t / r }')"
fi

if command -v strace >/dev/null; then
  echo
  echo "== strace -c -f mm9party find"
  HOME=$home strace -c -f -o "$work/counts" "$party" find >/dev/null
  cat "$work/counts"
  echo "== strace -c -f find -iname '*.hdr'"
  strace -c -f -o "$work/counts" find "$home" -iname '*.hdr' >/dev/null
  cat "$work/counts"
  # Every file opened that is not a folder (O_DIRECTORY) and is in the
  # home: the savegame candidates and the launchers' settings.
  HOME=$home strace -f -e trace=open,openat -o "$work/opens" "$party" find >/dev/null
  echo "== files in the home that mm9party find opened (not folders)"
  grep -v O_DIRECTORY "$work/opens" | grep -F "\"$home" | grep -v ' = -1 ' | sed -E 's/.*"([^"]*)".*/\1/' |
    sed "s|$home|~|" | sort | uniq -c
  echo "== files outside the home it opened"
  grep -v O_DIRECTORY "$work/opens" | grep -vF "\"$home" | grep -v ' = -1 ' | sed -E 's/.*"([^"]*)".*/\1/' |
    sort -u
fi
