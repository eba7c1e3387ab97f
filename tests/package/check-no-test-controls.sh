#!/bin/sh
# The shipped program and its driver modules carry none of the layers' test
# controls: no control functions, no test-only transfer record, no test
# environment variables.
#   check-no-test-controls.sh FILE...
set -u
failed=0
for program in "$@"; do
  found=$(nm -C "$program" | grep -E 'Win32Test|GdiplusTest|SetShmUsable|LastTransferPath')
  words=$(strings "$program" | grep -E 'RADARCHART_WIN32_|libcairo-that')
  [ -z "$found" ] || echo "FAIL: test-control symbols in $program:
$found" >&2
  [ -z "$words" ] || echo "FAIL: test-control strings in $program:
$words" >&2
  if [ -z "$found$words" ]; then
    echo "no test controls in $program"
  else
    failed=1
  fi
done
[ $# -gt 0 ] && [ $failed -eq 0 ]
