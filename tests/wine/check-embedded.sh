#!/usr/bin/env bash
# Checks what Windows itself reads out of the program file, under Wine:
# - the manifest, as the activation context Windows makes of it when the
#   program starts: the user's own rights (asInvoker, no UI access), every
#   system from Vista to 11 declared supported, common controls 6 resolved
#   from the side-by-side store, and DPI awareness per monitor (the chart is
#   in fixed device pixels, which Windows must not stretch);
# - the form resource TFORM1, byte for byte the form file it was made from.
#
#   check-embedded.sh PROGRAM.exe WINDOW_PROBE.exe FORM.dfm SCRATCH_DIR
#
# Needs a Wine prefix (WINEPREFIX); WINE names the loader (wine or wine64).
set -uo pipefail
program=$1
probe=$2
form=$3
scratch=$4
wine=${WINE:-wine}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
mkdir -p "$scratch"

if ! manifest=$("$wine" "$probe" manifest "$program" | tr -d '\r'); then
  fail "Windows reads no manifest from the program"
fi
echo "$manifest"
expect() { grep -qx -- "$1" <<<"$manifest" || fail "$2"; }
expect "run-level asInvoker ui-access 0" "the program does not run as the invoking user alone"
# Vista, 7, 8, 8.1, and 10 (which 11 shares).
for os in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
  4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
  8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  expect "supported-os {$os}" "system {$os} is not declared supported"
done
grep -q '^assembly Microsoft\.Windows\.Common-Controls,.*version="6\.' <<<"$manifest" ||
  fail "no common controls 6 in the program's activation context"
expect "setting dpiAware true/pm" "dpiAware (Vista to 8.1) is not true/pm"
# The newest form first; systems that do not know PerMonitorV2 take the next.
grep -qx "setting dpiAwareness PerMonitorV2, PerMonitor" <<<"$manifest" ||
  fail "dpiAwareness (Windows 10 and 11) is not PerMonitorV2"

if "$wine" "$probe" get-resource "$program" TFORM1 "$scratch/TFORM1"; then
  if cmp "$form" "$scratch/TFORM1"; then
    echo "TFORM1 is $(stat -c %s "$form") bytes, the same as $form"
  else
    fail "TFORM1 differs from $form"
  fi
else
  fail "no TFORM1 resource"
fi

[ $failures -eq 0 ] && echo "manifest and form resource as Windows reads them: right"
[ $failures -eq 0 ]
