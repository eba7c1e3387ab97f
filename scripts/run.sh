#!/usr/bin/env bash
# Builds the program and runs it. With no display set, runs it on a virtual
# display with a window manager, saves a screenshot under build/ and closes it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# Only the program: no tests, no benchmarks, nothing they need; and a
# compiler's new warning is not the user's problem (scripts/test.sh may have
# left the option on in this build/).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADARCHART_TESTS=OFF -DRADARCHART_BENCH=OFF \
  -DRADARCHART_WERROR=OFF >/dev/null
cmake --build build -j"$(nproc)" --target radarchart

if [ -n "${DISPLAY:-}" ]; then
  exec build/radarchart
fi

source scripts/display.sh
trap display_stop EXIT
display_start
display_start_openbox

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
