#!/usr/bin/env bash
# Builds radarchart as a Windows program twice, 32-bit (build-win32/, MinGW-w64
# i686) and 64-bit (build-win64/, MinGW-w64 x86_64), and runs each build's
# tests under Wine: the unit tests that need no window, the checks of the
# executable, its installer and its zip, and the end-to-end tests on a
# virtual X display with a window manager.
#
#   scripts/test-windows.sh          both builds
#   scripts/test-windows.sh 32|64    one of them
#
# Installs what it needs first (with sudo when not root), non-interactively and
# only what is missing. Every run starts from fresh Wine prefixes inside the
# build directories (a win32 prefix for the 32-bit build, a 64-bit one, which
# runs 32-bit programs too, for the 64-bit build), so nothing of the user's own
# Wine set-up takes part.
set -euo pipefail
cd "$(dirname "$0")/.."

bits=("$@")
[ ${#bits[@]} -gt 0 ] || bits=(32 64)
for b in "${bits[@]}"; do
  case "$b" in 32 | 64) ;; *)
    echo "usage: $0 [32|64]..." >&2
    exit 2
    ;;
  esac
done

# ---- Packages -------------------------------------------------------------------
# wine32:i386 is what runs 32-bit programs; Debian ships it only for the i386
# architecture, which has to be enabled first. wine64 runs the 64-bit build.
# fonts-wine holds the fonts Wine draws its own window parts with (Marlett for
# the caption buttons, which are letters without it). nsis is makensis, for
# the installer. The C compiler and the X headers build a small native X
# client that reads the window's icon and cursor back (tests/wine/x_probe.c).
packages=(
  cmake make file
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 googletest
  wine wine32:i386 wine64 fonts-wine
  nsis
  xvfb openbox x11-utils xdotool wmctrl imagemagick
  librsvg2-bin
  gcc libc6-dev libx11-dev libxfixes-dev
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
toolchain() { if [ "$1" = 32 ]; then echo cmake/mingw-i686.cmake; else echo cmake/mingw-x86_64.cmake; fi; }

build() {
  local dir=build-win$1
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$1")" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRADARCHART_WERROR=ON
  cmake --build "$dir" -j"$(nproc)"
}

# ---- Wine ---------------------------------------------------------------------------
# Mono and gecko are switched off so that creating a prefix never asks to
# download them, and Wine's menu builder so that the installer's Start-menu
# entries make no desktop entries and icons in the user's home.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Debian's wine command runs wine32, which refuses a 64-bit prefix; wine64's
# loader lies outside PATH.
use_prefix() {
  export WINEPREFIX="$PWD/build-win$1/wineprefix"
  export WINEARCH=win$1
  if [ "$1" = 32 ]; then WINE=wine; else WINE=/usr/lib/wine/wine64; fi
  export WINE
}

fresh_wine_prefix() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  "$WINE" wineboot -i
  wineserver -w
}

# One server and its services for the whole run, started before the tests, so
# that each of the many short test processes does not pay for starting them.
start_wine_server() {
  wineserver -p
  "$WINE" cmd /c exit
}

# ---- Virtual display --------------------------------------------------------------
source scripts/display.sh

stop_display() {
  # Only what this script started: our prefix's wineserver, the WM, the server.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  display_stop
}

start_display() {
  display_start
  display_start_openbox
  echo "Virtual display $DISPLAY with openbox"
}

install_packages
for b in "${bits[@]}"; do build "$b"; done
trap stop_display EXIT
# One display, prefix and suite at a time: the end-to-end tests of one build
# must not find the other's windows.
for b in "${bits[@]}"; do
  printf '\n==== The %s-bit build under Wine\n' "$b"
  use_prefix "$b"
  start_display
  fresh_wine_prefix
  start_wine_server
  ctest --test-dir "build-win$b" --output-on-failure -j"$(nproc)"
  stop_display
done
