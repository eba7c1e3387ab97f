#!/bin/sh
# Builds the Debian package of a build tree and unpacks it into a scratch
# root, as dpkg would lay it out:
#   build-package.sh CPACK BUILD_DIR OUT_DIR  ->  OUT_DIR/radarchart_*.deb, OUT_DIR/root/
set -eu
cpack=$1 build=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out"
set -- "$out"/radarchart_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "expected one package in $out, found: $*" >&2; exit 1; }
dpkg -x "$1" "$out/root"
echo "unpacked $1 into $out/root"
