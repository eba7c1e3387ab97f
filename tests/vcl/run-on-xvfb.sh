#!/usr/bin/env bash
# Runs a command on a virtual display of its own (no window manager), so that
# tests run side by side never share a display (scripts/display.sh).
#
#   run-on-xvfb.sh <command> [arguments...]
set -euo pipefail

source "$(dirname "$0")/../../scripts/display.sh"
trap display_stop EXIT
display_start

status=0
"$@" || status=$?
exit "$status"
