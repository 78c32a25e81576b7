#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The portable Linux build: dist/mm9edit-<version>-linux-x86_64.tar.gz, for
# any x86-64 Linux desktop with glibc 2.35 or newer and X11 or Wayland,
# with nothing installed and no root (a Steam Deck, Fedora, Arch, Ubuntu).
#   scripts/portable.sh              builds the programs as the package has
#                                    them (build-package/, shared with
#                                    scripts/package.sh), stages them in
#                                    build-portable/, checks it, packs it
#   scripts/portable.sh bench [RUNS] then its start-up against the package's:
#                                    build/'s probed editor (scripts/test.sh)
#                                    with the system's Qt, as the package
#                                    runs, and a copy of it inside the
#                                    portable build, with the libraries,
#                                    plugins and font there, interleaved
#                                    (scripts/bench-startup.sh)
#
# Inside: the two programs, built here, and the Qt libraries and whatever
# else they need of Debian 12's, beside them in lib/ and found through
# $ORIGIN; Qt's X11 and Wayland platform plugins, the Wayland plugin's
# EGL buffers, xdg-shell integration and title-bar decoration, and the
# input-context plugins (compose: dead keys; IBus); the window's face,
# Liberation Sans, which the program loads from share/mm9edit/fonts. Taken from the system, and only these: a
# desktop's base (system_library below). Each launcher (mm9edit, mm9party
# at the top) checks the system's glibc first and says in one sentence what
# is needed. install.sh puts it under ~/.local; README-Linux.txt is the
# player's guide. The check fails the build when anything inside needs a
# newer glibc than 2.35 or libstdc++ than GCC 12's, or a library that is
# neither inside nor a desktop's base.
set -euo pipefail
cd "$(dirname "$0")/.."
glibc_limit=2.35     # Ubuntu 22.04's; Debian 12's own libstdc++ and libexpat need 2.36
glibcxx_limit=3.4.30 # GCC 12's libstdc++: Ubuntu 22.04's and every newer system's
build="build-portable"
# The programs are the package's, built with the same options in the same
# folder (scripts/package.sh): after scripts/test.sh nothing is compiled
# twice.
programs="build-package"
qt_libs=/usr/lib/x86_64-linux-gnu
qt_plugins=$qt_libs/qt6/plugins
# Wayland: the platform plugin, its EGL buffers (without them Qt warns at
# every start), the shell every compositor speaks (xdg-shell), and the
# decoration Qt draws where the compositor draws none (GNOME's).
plugins=(platforms/libqxcb.so platforminputcontexts/libcomposeplatforminputcontextplugin.so
  platforminputcontexts/libibusplatforminputcontextplugin.so
  platforms/libqwayland-generic.so wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
  wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so)
fonts=(/usr/share/fonts/truetype/liberation2/LiberationSans-{Regular,Bold}.ttf)

step() { printf '\n== portable: %s (at %d s)\n' "$1" "$SECONDS"; }

# What a desktop's base has, and the portable build takes from the system:
# the C library and the C++ runtime, X11 and xcb with the xcb utility
# libraries, xkbcommon, fontconfig, freetype, harfbuzz, libpng, zlib, zstd,
# GLib, D-Bus, the OpenGL/EGL loaders, and the Wayland client, cursor and
# EGL libraries (every Wayland desktop has them: its own programs use
# them). Qt's Wayland library is inside.
system_library() { # system_library SONAME
  case $1 in
    ld-linux-x86-64.so.2 | libc.so.6 | libm.so.6 | libdl.so.2 | libpthread.so.0 | librt.so.1 | \
      libgcc_s.so.1 | libstdc++.so.6 | \
      libX11.so.6 | libX11-xcb.so.1 | libxcb.so.1 | libxcb-*.so.* | libSM.so.6 | libICE.so.6 | \
      libxkbcommon.so.0 | libxkbcommon-x11.so.0 | libfontconfig.so.1 | libfreetype.so.6 | \
      libharfbuzz.so.0 | libpng16.so.16 | libz.so.1 | libzstd.so.1 | libglib-2.0.so.0 | \
      libgthread-2.0.so.0 | libdbus-1.so.3 | libEGL.so.1 | libGL.so.1 | libGLX.so.0 | libOpenGL.so.0 | \
      libwayland-client.so.0 | libwayland-cursor.so.0 | libwayland-egl.so.1)
      return 0 ;;
  esac
  return 1
}

needed() { objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }'; }

# The newest version of a symbol set (GLIBC, GLIBCXX) a file needs.
newest_version() { # newest_version FILE SET
  objdump -T "$1" | { grep -o "\b$2_[0-9][0-9.]*" || true; } | sed "s/^$2_//" | sort -uV | tail -1
}
newer_than() { [[ $(printf '%s\n' "$1" "$2" | sort -V | tail -1) != "$2" ]]; }

what=${1:-pack}
case $what in
  pack | bench) ;;
  *) echo "usage: $0 [bench [RUNS]]" >&2; exit 2 ;;
esac
scripts/install-deps.sh --portable
version=$(sed -n 's/^project(mm9edit VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=mm9edit-$version-linux-x86_64
stage=$build/stage/$name

step "building in $programs"
cmake -S . -B "$programs" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMM9_STARTUP_PROBE=OFF >/dev/null
cmake --build "$programs" -j"$(nproc)"

step "staging $stage"
rm -rf "$build/stage"
cmake --install "$programs" --prefix "$stage" --strip >/dev/null
mkdir -p "$stage/lib/qt6/plugins" "$stage/share/mm9edit/fonts"
for plugin in "${plugins[@]}"; do
  mkdir -p "$stage/lib/qt6/plugins/$(dirname "$plugin")"
  cp "$qt_plugins/$plugin" "$stage/lib/qt6/plugins/$plugin"
done
cp "${fonts[@]}" "$stage/share/mm9edit/fonts/"
# Qt finds its plugins here, not in the system's Qt: qt.conf beside the
# programs.
printf '[Paths]\nPrefix = ..\nPlugins = lib/qt6/plugins\n' >"$stage/bin/qt.conf"

# Every library the programs and plugins need that a desktop does not
# have, and what those need in turn, from this system (Debian 12).
copy_libraries() {
  local pending=("$stage"/bin/mm9edit "$stage"/bin/mm9party "$stage"/lib/qt6/plugins/*/*.so)
  while ((${#pending[@]})); do
    local file=${pending[0]} soname
    pending=("${pending[@]:1}")
    for soname in $(needed "$file"); do
      if system_library "$soname" || [[ -e $stage/lib/$soname ]]; then continue; fi
      [[ -e $qt_libs/$soname ]] || { echo "FAIL: $soname ($file needs it) is not in $qt_libs" >&2; exit 1; }
      cp -L "$qt_libs/$soname" "$stage/lib/$soname"
      pending+=("$stage/lib/$soname")
    done
  done
}
copy_libraries

# Found through $ORIGIN, before LD_LIBRARY_PATH (DT_RPATH, not RUNPATH):
# a launcher such as Steam's sets that to libraries of its own.
# shellcheck disable=SC2016 # $ORIGIN is the loader's, not the shell's
origin='$ORIGIN'
for file in "$stage"/bin/mm9edit "$stage"/bin/mm9party; do
  patchelf --force-rpath --set-rpath "$origin/../lib" "$file"
done
for file in "$stage"/lib/*.so*; do patchelf --force-rpath --set-rpath "$origin" "$file"; done
for file in "$stage"/lib/qt6/plugins/*/*.so; do patchelf --force-rpath --set-rpath "$origin/../../.." "$file"; done

# The licences of what is inside: each library's Debian copyright file.
copy_copyrights() {
  local originals=("${fonts[@]}" "${plugins[@]/#/$qt_plugins/}") file package
  for file in "$stage"/lib/*.so*; do originals+=("$qt_libs/$(basename "$file")"); done
  for file in "${originals[@]}"; do
    package=$(dpkg -S "$file" | sed -n '1s/:.*//p')
    [[ -d $stage/share/doc/$package ]] && continue
    mkdir -p "$stage/share/doc/$package"
    cp "/usr/share/doc/$package/copyright" "$stage/share/doc/$package/"
  done
}
copy_copyrights

step "checking what it needs of the system"
report=$build/portable-report.txt
check_needs() {
  local file bad=0 glibc glibcxx
  : >"$report"
  while IFS= read -r file; do
    glibc=$(newest_version "$file" GLIBC)
    glibcxx=$(newest_version "$file" GLIBCXX)
    printf "%-58s %-12s %s\n" "${file#"$stage"/}" "${glibc:+GLIBC_$glibc}" "${glibcxx:+GLIBCXX_$glibcxx}" >>"$report"
    if [[ -n $glibc ]] && newer_than "$glibc" "$glibc_limit"; then
      echo "FAIL: ${file#"$stage"/} needs GLIBC_$glibc, newer than $glibc_limit" >&2
      bad=1
    fi
    if [[ -n $glibcxx ]] && newer_than "$glibcxx" "$glibcxx_limit"; then
      echo "FAIL: ${file#"$stage"/} needs GLIBCXX_$glibcxx, newer than $glibcxx_limit" >&2
      bad=1
    fi
    local soname
    for soname in $(needed "$file"); do
      system_library "$soname" || [[ -e $stage/lib/$soname ]] ||
        { echo "FAIL: ${file#"$stage"/} needs $soname, neither inside nor a desktop's base" >&2; bad=1; }
    done
  done < <(find "$stage" -type f \( -name '*.so*' -o -path '*/bin/mm9*' \) | sort)
  return $bad
}
check_needs
cat "$report"
glibc_needed=$(grep -o '\bGLIBC_[0-9][0-9.]*' "$report" | sed 's/^GLIBC_//' | sort -V | tail -1)
echo "taken from the system: $(find "$stage" -type f \( -name '*.so*' -o -path '*/bin/mm9*' \) -print0 |
  xargs -0 -n1 objdump -p | awk '$1 == "NEEDED" { print $2 }' | sort -u |
  while read -r soname; do [[ -e $stage/lib/$soname ]] || echo "$soname"; done | tr '\n' ' ')"

step "launchers, install.sh, the guide"
for program in mm9edit mm9party; do
  sed "s/@GLIBC_NEEDED@/$glibc_needed/" packaging/linux/launcher.sh >"$stage/$program"
  chmod 755 "$stage/$program"
done
install -m 755 packaging/linux/install.sh "$stage/install.sh"
sed "s/@VERSION@/$version/g" packaging/linux/README-Linux.txt >"$stage/README-Linux.txt"
cp LICENSE "$stage/LICENSE.txt"

step "packing"
mkdir -p dist
tarball=dist/$name.tar.gz
rm -f "$tarball" "$tarball.sha256"
# The same files give the same bytes: names sorted, owner and times fixed.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="$(git log -1 --format=@%ct 2>/dev/null || echo @0)" \
  -C "$build/stage" -cf - "$name" | gzip -9n >"$tarball"
(cd dist && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "$tarball: $(du -h "$tarball" | cut -f1) ($(du -sh "$stage" | cut -f1) unpacked); newest glibc needed: $glibc_needed"
cat "$tarball.sha256"

# The probed editor inside the staged build, beside the real one: Qt, its
# plugins and the font come from there (/proc/self/exe names the staged
# folder, through the link bench-startup.sh starts).
bench() { # bench RUNS
  local probed=build/startup/mm9editprobed
  [[ -x $probed ]] || { echo "not built: $probed (scripts/test.sh builds it)" >&2; exit 1; }
  cp "$probed" "$stage/bin/mm9editprobed"
  patchelf --force-rpath --set-rpath "$origin/../lib" "$stage/bin/mm9editprobed"
  rm -rf "$build/bench"
  mkdir -p "$build/bench/startup"
  ln -s "$(readlink -f "$stage/bin/mm9editprobed")" "$build/bench/startup/mm9editprobed"
  step "start-up: the package's way (build/, the system's Qt) and the portable build's ($build/bench)"
  scripts/bench-startup.sh build "$1" "$build/bench"
  rm "$stage/bin/mm9editprobed"
}
[[ $what == bench ]] && bench "${2:-10}"
step "done"
