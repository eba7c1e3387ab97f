#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need.
# Idempotent: installs only what is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libcairo2-dev libx11-dev libxext-dev libx11-xcb-dev libxcb-shm0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox x11-utils x11-apps x11-xserver-utils xdotool wmctrl imagemagick valgrind
)

# Tests only: the window managers of other desktops that the end-to-end tests
# run the program under (xfwm4 and mutter want a session bus: dbus-run-session).
packages+=(
  xfwm4
  mutter
  twm
  fluxbox
  i3-wm
  dbus-daemon
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
