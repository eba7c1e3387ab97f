#!/bin/sh
# What a desktop finds in the unpacked package (OUT_DIR from build-package.sh):
# a valid desktop entry whose Exec and Icon resolve inside the package and
# whose StartupWMClass is the window's WM_CLASS class, a software-centre entry
# of the same id carrying the licence and this version, the icon as SVG and as
# PNGs of their stated sizes, the documents with the licence, the package's
# fields, and a Depends line that names the package of every shared library
# the program loads.
#   check-package.sh OUT_DIR APP_ID VERSION [HOMEPAGE]
set -u
out=$1 app_id=$2 version=$3 homepage=${4:-}
root=$out/root
deb=$(ls "$out"/radarchart_*.deb)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

entry=$root/usr/share/applications/$app_id.desktop
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  # The X11 driver names the window's class after the program.
  [ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = radarchart ] ||
    fail "the entry's StartupWMClass is not the window's WM_CLASS class, radarchart"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not usr/bin/$exec_name in the package"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  hicolor=$root/usr/share/icons/hicolor
  [ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable/apps/$icon.svg for Icon=$icon"
  for size in 16 32 48 128 256; do
    png=$hicolor/${size}x$size/apps/$icon.png
    if [ ! -f "$png" ]; then
      fail "no ${size}x$size/apps/$icon.png for Icon=$icon"
    elif ! file "$png" | grep -q "PNG image data, $size x $size,"; then
      fail "$png is not a $size x $size PNG: $(file -b "$png")"
    fi
  done
else
  fail "no usr/share/applications/$app_id.desktop"
fi

metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "$metainfo has another id than $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $app_id.desktop"
  grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "$metainfo names no MIT licence"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo has no release $version"
else
  fail "no usr/share/metainfo/$app_id.metainfo.xml"
fi

for doc in README.md copyright changelog.gz; do
  [ -f "$root/usr/share/doc/radarchart/$doc" ] || fail "no usr/share/doc/radarchart/$doc"
done
copyright=$root/usr/share/doc/radarchart/copyright
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not in the machine-readable format"
grep -qx "License: Expat" "$copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -qx "Copyright: 2026 The radarchart authors" "$copyright" || fail "the copyright file names no holder"

# Homepage only when the project has a public home; a description for users.
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
  fail "Homepage is '$(dpkg-deb -f "$deb" Homepage)', not the project's home '$homepage'"
description=$(dpkg-deb -f "$deb" Description)
echo "$description" | grep -qi "bitmap\|transfer" && fail "the description speaks of the implementation: $description"

# Every library the program and its display drivers' modules load comes from a
# package the Depends line names; each driver is there.
depends=$(dpkg-deb -f "$deb" Depends)
modules=""
for driver in x11 wayland; do
  module=$(find "$root/usr/lib" -path "*/radarchart/$driver.so" | head -n 1)
  if [ -n "$module" ]; then modules="$modules $module"; else fail "no $driver display driver in the package"; fi
done
for file in "$root/usr/bin/radarchart" $modules; do
  for lib in $(ldd "$file" | awk '$2 == "=>" { print $3 }'); do
    owner=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null || dpkg -S "$lib" 2>/dev/null)
    package=$(echo "$owner" | head -n 1 | cut -d: -f1)
    [ -n "$package" ] || { fail "no package owns $lib"; continue; }
    # Libraries that come only through another library need not be named.
    if ! readelf -d "$file" | grep -q "NEEDED.*\[$(basename "$lib")\]"; then
      continue
    fi
    echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" ||
      fail "Depends ($depends) does not name $package, which provides $lib to $file"
  done
done
# Libraries the program and the modules open with dlopen (a soname in their
# strings that is not among their NEEDED entries) are named too.
for file in "$root/usr/bin/radarchart" $modules; do
  for soname in $(strings "$file" | grep -E '^lib[A-Za-z0-9_.+-]*\.so\.[0-9]+$' | sort -u); do
    readelf -d "$file" | grep -q "NEEDED.*\[$soname\]" && continue
    lib=$(ldconfig -p | awk -v l="$soname" '$1 == l { print $NF; exit }')
    [ -n "$lib" ] || { fail "$file opens $soname, which is not installed here"; continue; }
    owner=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null || dpkg -S "/usr$(readlink -f "$lib")" 2>/dev/null)
    package=$(echo "$owner" | head -n 1 | cut -d: -f1)
    [ -n "$package" ] || { fail "no package owns $lib"; continue; }
    echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$package" ||
      fail "Depends ($depends) does not name $package, which provides $soname, opened by $file"
  done
done

[ $failures -eq 0 ] && echo "package contents as a desktop expects them"
[ $failures -eq 0 ]
