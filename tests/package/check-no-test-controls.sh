#!/bin/sh
# The shipped program carries none of the layers' test controls: no control
# functions, no test-only transfer record, no test environment variables.
#   check-no-test-controls.sh PROGRAM
set -u
program=$1
found=$(nm -C "$program" | grep -E 'Win32Test|GdiplusTest|SetShmUsable|LastTransferPath')
words=$(strings "$program" | grep -E 'RADARCHART_WIN32_|libcairo-that')
[ -z "$found" ] || echo "FAIL: test-control symbols in $program:
$found" >&2
[ -z "$words" ] || echo "FAIL: test-control strings in $program:
$words" >&2
[ -z "$found$words" ] && echo "no test controls in $program"
[ -z "$found$words" ]
