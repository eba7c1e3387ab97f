#!/usr/bin/env bash
# Builds the program and runs it. With no display set, runs it on a virtual
# display with a window manager, saves a screenshot under build/ and closes it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target radarchart

if [ -n "${DISPLAY:-}" ]; then
  exec build/radarchart
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Let Xvfb choose a free display and tell us which.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 display <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

build/radarchart &
app=$!
if ! window=$(timeout 10 xdotool search --sync --name '^Form1$' | head -n 1); then
  echo "The window did not appear" >&2
  exit 1
fi
sleep 0.5  # let the first paint reach the screen
shot=build/radarchart-screenshot.png
import -window root "$shot"
echo "Screenshot of the program on virtual display $DISPLAY: $shot"

wmctrl -i -c "$window"  # a close through the window manager
status=0
wait "$app" || status=$?
echo "radarchart exited with status $status"
exit "$status"
