#!/usr/bin/env bash
# Checks that the program is a 32-bit GUI executable for Windows that needs
# only DLLs shipped with Windows itself: the MinGW runtime must be linked in.
#
#   check-executable.sh PROGRAM.exe OBJDUMP
set -euo pipefail
program=$1
objdump=$2

# Lower-case names of the system DLLs the program may import.
system_dlls=" kernel32.dll user32.dll gdi32.dll gdiplus.dll msvcrt.dll advapi32.dll shell32.dll
  ole32.dll oleaut32.dll comctl32.dll comdlg32.dll ws2_32.dll uxtheme.dll version.dll "

kind=$(file -b "$program")
echo "$program: $kind"
case "$kind" in
  "PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "FAIL: expected a PE32 GUI executable for Intel 80386" >&2; exit 1 ;;
esac

imports=$("$objdump" -p "$program" | awk '/DLL Name:/ {print $3}')
[ -n "$imports" ] || { echo "FAIL: no import table found" >&2; exit 1; }
bad=0
for dll in $imports; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  if [[ "$system_dlls" == *" $lower "* ]]; then
    echo "imports $dll"
  else
    echo "FAIL: imports $dll, which does not ship with Windows" >&2
    bad=1
  fi
done
exit $bad
