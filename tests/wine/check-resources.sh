#!/usr/bin/env bash
# Checks what Windows shows of the program beside its window: an icon group
# of several sizes, version information naming the product, its version and
# its copyright, with a short description (the name Task Manager shows), one
# manifest (its content is check-manifest.sh's), the form resource TFORM1
# unchanged beside them, and the large-address-aware flag in the PE header
# (which the 32-bit build asks for; the 64-bit linker sets it by default).
#
#   check-resources.sh PROGRAM.exe OBJDUMP VERSION
set -euo pipefail
program=$1
objdump=$2
version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

headers=$("$objdump" -p "$program")
if grep -q "^	large address aware$" <<<"$headers"; then
  echo "LARGE_ADDRESS_AWARE is set"
else
  fail "the PE characteristics lack LARGE_ADDRESS_AWARE: $(grep '^Characteristics' <<<"$headers")"
fi

# The resource tree as objdump prints it: "type id: entries, named ones listed".
tree=$(sed -n '/The .rsrc Resource Directory section/,/String table starts/p' <<<"$headers" | awk '
  /^[0-9a-f]+   Entry: ID: / { type = $4; sub(/,$/, "", type); count[type] = 0; next }
  /^[0-9a-f]+   Entry: name: / { type = $0; sub(/.*\]: /, "", type); sub(/,.*/, "", type); count[type] = 0; next }
  /^[0-9a-f]+     Entry: / {
    count[type]++
    if ($3 == "name:") { name = $0; sub(/.*\]: /, "", name); sub(/,.*/, "", name); names[type] = names[type] " " name }
  }
  END { for (t in count) print t ":" count[t] names[t] }')
echo "resources (type: entries):" $tree
entries() { sed -n "s/^$1:\([0-9]*\).*/\1/p" <<<"$tree"; }
[ "$(entries 0x00000e)" = 1 ] || fail "expected one icon group (RT_GROUP_ICON)"
[ "$(entries 0x000003)" -ge 4 ] 2>/dev/null ||
  fail "expected an icon of several sizes (RT_ICON), found $(entries 0x000003) images"
[ "$(entries 0x000010)" = 1 ] || fail "expected one version resource (RT_VERSION)"
[ "$(entries 0x000018)" = 1 ] || fail "expected one manifest (RT_MANIFEST)"
grep -q "^0x00000a:1 TFORM1$" <<<"$tree" || fail "expected RT_RCDATA to hold TFORM1 alone"

# The version block's strings are UTF-16: each key is followed by its value.
strings=$(strings -el "$program")
value() { grep -A1 -x "$1" <<<"$strings" | sed -n 2p; }
[ "$(value ProductName)" = "Radar Chart" ] || fail "ProductName is '$(value ProductName)'"
[ "$(value ProductVersion)" = "$version" ] || fail "ProductVersion is '$(value ProductVersion)', not $version"
[ "$(value FileVersion)" = "$version" ] || fail "FileVersion is '$(value FileVersion)', not $version"
[ "$(value FileDescription)" = "Radar Chart" ] || fail "FileDescription is '$(value FileDescription)'"
[ "$(value LegalCopyright)" = "Copyright (c) 2026 The radarchart authors" ] ||
  fail "LegalCopyright is '$(value LegalCopyright)'"
[ "$(value CompanyName)" = "The radarchart authors" ] || fail "CompanyName is '$(value CompanyName)'"

[ $failures -eq 0 ] && echo "icon, version information, manifest and TFORM1 present"
[ $failures -eq 0 ]
