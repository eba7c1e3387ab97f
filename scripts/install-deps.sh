#!/usr/bin/env bash
# Installs the Debian packages that a part of the work needs:
#   scripts/install-deps.sh run    building and running the program (scripts/run.sh)
#   scripts/install-deps.sh test   that, and the tests, benchmarks, fuzzing,
#                                  valgrind and the package checks (scripts/test.sh)
# Idempotent: installs only what is missing; uses sudo when not root.
set -euo pipefail
what=${1:-test}
case "$what" in run | test) ;; *)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac

# Building the program, showing it on a virtual display with a window
# manager when there is no display, and packaging it (cpack -G DEB reads the
# program's libraries with dpkg-shlibdeps, which needs file).
run_packages=(
  build-essential
  cmake
  pkg-config
  libcairo2-dev
  libx11-dev
  libxext-dev
  libx11-xcb-dev
  libxcb-shm0-dev
  libxcb-xinerama0-dev
  libwayland-dev
  wayland-protocols
  libwayland-bin
  libdecor-0-dev
  libdecor-0-plugin-1-cairo
  libxkbcommon-dev
  librsvg2-bin
  xvfb
  openbox
  x11-utils
  xdotool
  wmctrl
  imagemagick
  dpkg-dev
  file
)

# Tests and benchmarks only. The clang runtime for the fuzzer is added below,
# to match the clang installed.
test_packages=(
  clang
  clang-format
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  valgrind
  xserver-xephyr
  x11-apps
  x11-xserver-utils
  lintian
  desktop-file-utils
  appstream
  devscripts
  libxfixes-dev
)

# Tests only: the window managers of other desktops that the end-to-end tests
# run the program under (xfwm4 and mutter want a session bus: dbus-run-session),
# and weston with Xwayland for an X server under a Wayland compositor.
test_packages+=(
  xfwm4
  mutter
  twm
  fluxbox
  i3-wm
  awesome
  dbus-daemon
  weston
  xwayland
)

# Tests only: headless Wayland compositors the program runs on natively
# (weston, above, and sway), and their picture, window-list and keyboard
# tools (weston-screenshooter comes with weston; grim, swaymsg and wtype serve
# sway), and for reading their pictures (libpng) and sway's window tree
# (nlohmann-json).
test_packages+=(
  sway
  grim
  wtype
  libpng-dev
  nlohmann-json3-dev
)

# Tests only: the same compositors nested in an Xvfb, where the X server's
# pointer and keyboard (xdotool, above) are their seat; mutter renders there
# with Mesa's software GL through Xvfb's GLX. The cursor over the program is
# compared with the arrow of Adwaita's theme (several sizes), read with
# libXcursor.
test_packages+=(
  libgl1-mesa-dri
  adwaita-icon-theme
  libxcursor-dev
)

as_root() {
  # DEBIAN_FRONTEND is passed as an argument, so sudo's env_reset keeps it.
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  else
    sudo DEBIAN_FRONTEND=noninteractive "$@"
  fi
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

updated=0
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  if [ $updated -eq 0 ]; then
    as_root apt-get update -qq
    updated=1
  fi
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "$what" = run ]; then
  install_missing "${run_packages[@]}"
  exit 0
fi
install_missing "${run_packages[@]}" "${test_packages[@]}"

# libFuzzer and the sanitizer runtimes of the installed clang: libclang-rt-N-dev
# from Debian 12 on (before that they came with clang itself).
major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
runtime=libclang-rt-$major-dev
if [ -n "$major" ] && ! installed "$runtime"; then
  if [ $updated -eq 0 ]; then
    as_root apt-get update -qq
    updated=1
  fi
  if apt-cache show "$runtime" >/dev/null 2>&1; then install_missing "$runtime"; fi
fi
