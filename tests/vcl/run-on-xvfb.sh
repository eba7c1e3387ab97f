#!/usr/bin/env bash
# Runs a command on a virtual display of its own (no window manager), so that
# tests run side by side never share a display. Xvfb picks a free display
# number and tells it through -displayfd.
#
#   run-on-xvfb.sh <command> [arguments...]
set -euo pipefail

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
if ! read -r -t 10 display <&"$fd"; then
  echo "run-on-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
