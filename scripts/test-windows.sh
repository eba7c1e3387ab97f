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
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
}

# ---- Build ------------------------------------------------------------------------
build() {
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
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
xvfb_pid=""
wm_pid=""
scratch=""

stop_display() {
  # Only what this script started: our prefix's wineserver, the WM, the server.
  wineserver -k 2>/dev/null || true
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
}

start_display() {
  scratch=$(mktemp -d)
  # -displayfd lets the server pick a free display, so parallel runs never collide.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  [ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$scratch/display")"

  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  for i in $(seq 1 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
  done
  wmctrl -m >/dev/null 2>&1 || { echo "openbox did not start" >&2; return 1; }
  echo "Virtual display $DISPLAY with openbox"
}

install_packages
build
trap stop_display EXIT
start_display
fresh_wine_prefix
start_wine_server
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
