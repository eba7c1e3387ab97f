#!/usr/bin/env bash
# Checks that the program is a GUI executable for Windows of the build's word
# size that needs only DLLs shipped with Windows itself (the MinGW runtime
# must be linked in), that it asks for Vista or later, with address-space
# randomisation and no-execute data, and that it ships stripped, its symbols
# in a separate file it names.
#
#   check-executable.sh PROGRAM.exe OBJDUMP BITS
#
# BITS is 32 or 64. A 64-bit program is PE32+ for x86-64, and also asks for
# high-entropy (64-bit) address randomisation, which a 32-bit one cannot.
set -euo pipefail
program=$1
objdump=$2
bits=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Lower-case names of the system DLLs the program may import.
system_dlls=" kernel32.dll user32.dll gdi32.dll gdiplus.dll msvcrt.dll advapi32.dll shell32.dll
  ole32.dll oleaut32.dll comctl32.dll comdlg32.dll ws2_32.dll uxtheme.dll version.dll "

case "$bits" in
  32) expected_kind="PE32 executable (GUI) Intel 80386" flags="DYNAMIC_BASE NX_COMPAT" ;;
  64) expected_kind="PE32+ executable (GUI) x86-64" flags="HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT" ;;
  *) echo "usage: $0 PROGRAM.exe OBJDUMP 32|64" >&2; exit 2 ;;
esac
kind=$(file -b "$program")
echo "$program: $kind"
[[ "$kind" == "$expected_kind"* ]] || fail "expected a $expected_kind"

headers=$("$objdump" -p "$program")
imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
[ -n "$imports" ] || fail "no import table found"
for dll in $imports; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  if [[ "$system_dlls" == *" $lower "* ]]; then
    echo "imports $dll"
  else
    fail "imports $dll, which does not ship with Windows"
  fi
done

# Windows 6.0 (Vista) as the oldest system, for the loader and for the GUI
# subsystem: XP (5.1) then refuses the file rather than failing inside it.
field() { awk -v f="$1" '$1 == f { print $2 }' <<<"$headers"; }
for f in OSystemVersion SubsystemVersion; do
  version="$(field "Major$f").$(field "Minor$f")"
  echo "$f $version"
  [ "$version" = 6.0 ] || fail "$f is $version, expected 6.0"
done
for flag in $flags; do
  grep -q "^[[:space:]]*$flag\$" <<<"$headers" || fail "DllCharacteristics lack $flag"
done

# Stripped: no debugging sections, no symbol table; the symbols are in the
# file that .gnu_debuglink names, beside the program, with the CRC it holds.
sections=$("$objdump" -h "$program" | awk '$2 ~ /^\./ { print $2 }')
if grep -q '^\.debug' <<<"$sections"; then
  fail "debugging sections left in the program: $(grep '^\.debug' <<<"$sections" | xargs)"
fi
symbols=$("$objdump" -t "$program" | grep -c '^\[' || true)
[ "$symbols" = 0 ] || fail "the program still has $symbols symbols"
link=$("$objdump" -s -j .gnu_debuglink "$program" 2>/dev/null |
  awk '/^ [0-9a-f]+ / { for (i = 2; i <= 5 && i <= NF; i++) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i }' ||
  true)
if [ -z "$link" ]; then
  fail "no .gnu_debuglink naming the program's symbols"
else
  # The section holds the file name, NUL-padded to four bytes, then the
  # CRC-32 of that file, little-endian.
  name=$(printf "$(sed 's/../\\x&/g' <<<"${link:0:${#link}-8}")" | tr -d '\0')
  crc_held=${link: -8}
  debug_file="$(dirname "$program")/$name"
  echo "symbols in $name"
  if [ ! -f "$debug_file" ]; then
    fail "the debug link names $name, which is not beside the program"
  else
    # gzip's trailer carries the CRC-32 of its input, little-endian too.
    crc_file=$(gzip -c "$debug_file" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')
    [ "$crc_held" = "$crc_file" ] || fail "$name has CRC $crc_file, the link holds $crc_held"
    "$objdump" -h "$debug_file" | grep -q ' \.debug_info ' || fail "$name holds no .debug_info"
  fi
fi

[ $failures -eq 0 ] && echo "executable as shipped: $(stat -c %s "$program") bytes"
[ $failures -eq 0 ]
