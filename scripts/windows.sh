#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build: cross-built here with MinGW-w64, tested under Wine.
#   scripts/windows.sh          all of it: Qt (once), the build, the tests
#                               under Wine, the zip and the end-to-end run
#   scripts/windows.sh qt       only the static Qt for MinGW, built once from
#                               Debian's qt6-base source and cached
#   scripts/windows.sh build    Qt, then mm9edit.exe and mm9party.exe and the
#                               tests, in build-windows/
#   scripts/windows.sh test     that, then ctest with Wine as the emulator
#   scripts/windows.sh zip      build, then dist/mm9edit-<version>-windows-x64.zip
#   scripts/windows.sh e2e      build, then the end-to-end run (Wine, Xvfb)
# The Qt build is kept in $MM9_CACHE (default ~/.cache/mm9edit), outside the
# clone, under a name made of Qt's version and the options it was built with.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_version=6.4.2
qt_source_package=qt6-base
qt_debian_version=6.4.2+dfsg-10 # what qt6-base-dev is on Debian 12
cache=${MM9_CACHE:-$HOME/.cache/mm9edit}
build="build-windows"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$cache/wine-prefix}

step() { printf '\n== windows: %s (at %d s)\n' "$1" "$SECONDS"; }

# Qt's configuration for the editor: the four modules it links, nothing that
# reaches out (network, D-Bus), nothing it does not draw with (OpenGL, print).
# Debian's source has no wintab.h, hence no tablet events; without OpenGL the
# choice between OpenGL implementations (dynamicgl) goes too. Nor what the
# programs never load, which a cold build would compile all the same: the
# Xml module, the GIF, ICO and JPEG image plugins (the window's icon is an
# XPM, which Gui reads itself) with their libjpeg, and the Direct2D
# platform plugin (a second copy of the windows one; Gui keeps its
# DirectWrite font engine, which needs only Direct2D 1.0).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_direct2d1_1=OFF
)
options_key=$(cat <(printf '%s\n' "$qt_debian_version" "${qt_options[@]}") cmake/mingw-w64-x86_64.cmake |
  sha256sum | cut -c1-8)
qt_prefix=$cache/qt-$qt_version-mingw64-$options_key

# apt-get source needs a deb-src list; it gets one of its own, in a folder of
# its own, so the system's apt sources stay as they are. The archive is the one
# this machine already installs Debian 12 from (a mirror, a proxy or an
# offline cache, as its own apt sources say): apt itself reads those sources,
# in either format, and names each entry's archive, suite and component.
debian_archive() {
  local match uri
  for match in "Codename: bookworm" "Release: bookworm"; do
    # shellcheck disable=SC2016 # $(REPO_URI) is apt's field, not the shell's
    uri=$(apt-get indextargets --format '$(REPO_URI)' "Target-Of: deb" "$match" "Component: main" |
      sed -n '1p')
    if [[ -n $uri ]]; then
      echo "$uri"
      return
    fi
  done
  echo "windows: no Debian 12 (bookworm) archive with the main component in this machine's apt sources;" >&2
  echo "  Qt's source is fetched from the archive the system installs from: add one to /etc/apt/sources.list.d/" >&2
  return 1
}

fetch_qt_source() { # fetch_qt_source DIR
  local dir=$1 archive
  archive=$(debian_archive)
  mkdir -p "$dir/apt/lists/partial" "$dir/apt/sources"
  cat >"$dir/apt/sources/debian-src.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: bookworm
Components: main
SOURCES
  local apt_options=(-o "Dir::Etc::sourceparts=$dir/apt/sources" -o Dir::Etc::sourcelist=/dev/null
    -o "Dir::State::Lists=$dir/apt/lists" -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" update -qq
  (cd "$dir" && apt-get "${apt_options[@]}" source --download-only "$qt_source_package=$qt_debian_version")
  (cd "$dir" && dpkg-source --no-check -x ./*.dsc source >/dev/null)
}

build_qt() {
  if [[ -f $qt_prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake ]]; then
    echo "Qt for MinGW is already built: $qt_prefix"
    return
  fi
  local work=$cache/qt-build-$options_key
  rm -rf "$work"
  mkdir -p "$work"
  step "Qt $qt_version: fetching Debian's source"
  fetch_qt_source "$work"
  step "Qt $qt_version: configuring for MinGW"
  cmake -S "$work/source" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log"; exit 1; }
  step "Qt $qt_version: building (about 10 minutes on 2 cores)"
  local started=$SECONDS
  cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  echo "Qt built in $((SECONDS - started)) s: $qt_prefix"
  rm -rf "$work"
}

version=$(sed -n 's/^project(mm9edit VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

build_project() {
  step "configuring $build"
  # -O2 as on Linux: GCC 12 at -O3 warns falsely about std::string copies.
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/cmake/wine-test.sh" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMM9_WERROR=ON >/dev/null
  step "building $build"
  local started=$SECONDS
  cmake --build "$build" --parallel "$(nproc)"
  echo "built in $((SECONDS - started)) s"
  check_imports "$build/src/app/mm9edit.exe" "$build/tools/mm9party.exe"
}

# A player gets one file per program: whatever DLL it imports must be one
# that Windows itself has, never Qt's, the C++ runtime's or the threads'.
check_imports() { # check_imports EXE...
  local exe dll bad=0
  for exe in "$@"; do
    local imports
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort -u)
    echo "$(basename "$exe") ($(du -h "$exe" | cut -f1)) imports: ${imports//$'\n'/ }"
    for dll in $imports; do
      if ! is_system_dll "$dll"; then
        echo "FAIL: $exe imports $dll, which Windows does not have" >&2
        bad=1
      fi
    done
  done
  return $bad
}

is_system_dll() {
  case ${1,,} in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      comdlg32.dll | comctl32.dll | imm32.dll | winmm.dll | ws2_32.dll | uxtheme.dll | dwmapi.dll | \
      version.dll | shlwapi.dll | setupapi.dll | netapi32.dll | userenv.dll | wtsapi32.dll | msvcrt.dll | \
      d3d9.dll | d3d11.dll | d3d12.dll | dxgi.dll | dwrite.dll | d2d1.dll | mpr.dll | authz.dll | \
      winspool.drv | ntdll.dll | shcore.dll | api-ms-win-*.dll)
      return 0 ;;
  esac
  return 1
}

# Wine's first start makes its prefix (about 10 s); done once, before tests
# that time out. Then the Wine server is let go: a program started while it
# still runs would share its desktop, which has no X display.
prepare_wine() {
  scripts/wine-server.sh prefix
}

# The tests share one Wine server, started before them with its output in
# a log of its own (scripts/wine-server.sh says why), and ended after them.
run_tests() {
  step "tests under Wine"
  prepare_wine
  local log=$root/$build/Testing/wineserver.log
  mkdir -p "$(dirname "$log")"
  : >"$log"
  trap 'scripts/wine-server.sh stop' EXIT
  scripts/wine-server.sh start "$log"
  local status=0
  (cd "$build" && MM9_WINESERVER_LOG=$log ctest --output-on-failure -j"$(nproc)") || status=$?
  scripts/wine-server.sh stop
  trap - EXIT
  ((status == 0)) || exit "$status"
  step "tests under Wine as a normal user"
  scripts/ctest-as-user.sh "$build"
}

# Text files for Windows readers: CRLF line ends, for every editor there.
windows_text() { # windows_text FROM TO
  sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1" >"$2"
}

# The player's guide must stay short enough to be read: two pages of
# 80 columns.
check_guide() {
  local guide=packaging/windows/README-Windows.txt
  local lines
  lines=$(wc -l <"$guide")
  if ((lines > 120)) || awk 'length > 78 { exit 0 } END { exit 1 }' "$guide"; then
    echo "FAIL: $guide must stay under two pages ($lines lines, at most 78 columns)" >&2
    return 1
  fi
}

make_zip() {
  step "zip"
  local name=mm9edit-$version-windows-x64
  local stage=$build/zip/$name
  rm -rf "$build/zip"
  mkdir -p "$stage" dist
  x86_64-w64-mingw32-strip -o "$stage/mm9edit.exe" "$build/src/app/mm9edit.exe"
  x86_64-w64-mingw32-strip -o "$stage/mm9party.exe" "$build/tools/mm9party.exe"
  check_guide
  windows_text packaging/windows/README-Windows.txt "$stage/README-Windows.txt"
  windows_text LICENSE "$stage/LICENSE.txt"
  rm -f "dist/$name.zip" "dist/$name.zip.sha256"
  (cd "$build/zip" && zip -q -X -r "$root/dist/$name.zip" "$name")
  # What a player can check the download against.
  (cd dist && sha256sum "$name.zip" >"$name.zip.sha256")
  unzip -l "dist/$name.zip"
  cat "dist/$name.zip.sha256"
}

# The Linux mm9party judges what the Windows editor saved.
run_e2e() {
  step "end to end under Wine and Xvfb"
  local party=build/tools/mm9party # scripts/test.sh's build, when there is one
  if [[ ! -x $party ]]; then
    cmake -S . -B build-linux-party -DBUILD_TESTING=OFF -DMM9_GUI=OFF >/dev/null
    cmake --build build-linux-party --target mm9party --parallel "$(nproc)"
    party="build-linux-party/tools/mm9party"
  fi
  prepare_wine
  bash scripts/e2e.sh "$build/src/app/mm9edit.exe" "$party" ${MM9_E2E_SHOT:+"$MM9_E2E_SHOT"}
}

what=${1:-all}
case $what in
  all | qt | build | test | zip | e2e) ;;
  *) echo "usage: $0 [all|qt|build|test|zip|e2e]" >&2; exit 2 ;;
esac
scripts/install-deps.sh --windows
build_qt
[[ $what == qt ]] && exit 0
build_project
case $what in
  test) run_tests ;;
  zip) make_zip ;;
  e2e) run_e2e ;;
  all) run_tests; make_zip; run_e2e ;;
esac
step "done"
