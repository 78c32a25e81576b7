#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built package as a user's system would see it:
#   scripts/check-package.sh dist/mm9edit_<version>_amd64.deb
# Depends names the X11 platform plugin and the layout's font, lintian (no
# error, no warning), the desktop entry and the metainfo validated as
# installed, and both programs run from the unpacked files.
set -euo pipefail
package=$1
version=$(dpkg-deb --field "$package" Version)

# What a minimal system must get with the package, not as recommendations.
depends=$(dpkg-deb --field "$package" Depends)
# The font by alternatives: fonts-liberation2 (Debian 12) or
# fonts-liberation 2 (Debian 13, where fonts-liberation2 is transitional).
for needed in qt6-qpa-plugins "fonts-liberation (>= 1:2) | fonts-liberation2" libqt6widgets6; do
  if ! [[ ", $depends," == *", $needed"[\ ,]* ]]; then
    echo "Depends lacks $needed: $depends" >&2
    exit 1
  fi
done
echo "Depends: $depends"

echo "lintian:"
# Informational tags are shown, not fatal. lintian's AppStream tag (Debian
# 13's lintian has it) is judged below, by the validator itself.
suppressed=()
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
  suppressed=(--suppress-tags appstream-metadata-validation-failed)
fi
lintian --fail-on error,warning --display-info "${suppressed[@]}" "$package"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$package" "$root"

desktop-file-validate "$root"/usr/share/applications/*.desktop
# The project has no web page of its own to name: AppStream 1.0 (Debian 13)
# warns of the missing homepage, the one finding let through. Any other
# warning or error fails, as everything does with Debian 12's AppStream.
if ! findings=$(appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml 2>&1); then
  others=$(grep -E '^[EWP]: ' <<<"$findings" | grep -v ': url-homepage-missing$' || true)
  if [[ -n $others ]]; then
    echo "$findings" >&2
    exit 1
  fi
fi
echo "$findings"

for program in mm9party mm9edit; do
  output=$("$root/usr/bin/$program" --version)
  first=${output%%$'\n'*}
  if [[ $first != "$program $version" ]]; then
    echo "unpacked $program --version printed '$first', not '$program $version'" >&2
    exit 1
  fi
  echo "unpacked $program --version: $first"
done
