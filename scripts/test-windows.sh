#!/usr/bin/env bash
# Builds radarchart as a 32-bit Windows program (build-win32/radarchart.exe,
# MinGW-w64 i686) and runs its tests under Wine: the unit tests that need no
# window, and the end-to-end test on a virtual X display with a window manager.
#
# Installs what it needs first (with sudo when not root), non-interactively and
# only what is missing. Every run starts from a fresh Wine prefix inside the
# build directory, so nothing of the user's own Wine set-up takes part.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-win32

# ---- Packages -------------------------------------------------------------------
# wine32:i386 is what runs 32-bit programs; Debian ships it only for the i386
# architecture, which has to be enabled first.
packages=(
  cmake make file
  g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest
  wine wine32:i386
  xvfb openbox x11-utils xdotool wmctrl imagemagick
  librsvg2-bin
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

install_packages() {
  local need_update=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Enabling the i386 architecture for wine32"
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    need_update=1
  fi
  local missing=() p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # As an argument, DEBIAN_FRONTEND survives sudo's env_reset.
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"
  fi
}

# ---- Build ------------------------------------------------------------------------
build() {
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADARCHART_WERROR=ON
  cmake --build "$build_dir" -j"$(nproc)"
}

# ---- Wine ---------------------------------------------------------------------------
# A 32-bit prefix of our own; mono and gecko are switched off so that creating
# the prefix never asks to download them.
export WINEPREFIX="$PWD/$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

fresh_wine_prefix() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  wineboot -i
  wineserver -w
}

# One server and its services for the whole run, started before the tests, so
# that each of the many short test processes does not pay for starting them.
start_wine_server() {
  wineserver -p
  wine cmd /c exit
}

# ---- Virtual display --------------------------------------------------------------
source scripts/display.sh

stop_display() {
  # Only what this script started: our prefix's wineserver, the WM, the server.
  wineserver -k 2>/dev/null || true
  display_stop
}

start_display() {
  display_start
  display_start_openbox
  echo "Virtual display $DISPLAY with openbox"
}

install_packages
build
trap stop_display EXIT
start_display
fresh_wine_prefix
start_wine_server
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
