#!/usr/bin/env bash
# The installer and the zip that `cpack` makes, tried under Wine as a user
# would:
# 1. The installer, run silently (/S), ends with 0 and installs for all users:
#    the program (the very file the build made), README.txt and LICENSE.txt
#    and the uninstaller in Program Files\Radar Chart, the Start-menu entries
#    "Radar Chart" and "Uninstall", and the uninstall key (name, version,
#    publisher, the program's icon, the uninstaller).
# 2. The program started from its Start-menu shortcut, through the shell as a
#    click does, is the installed one, shows the chart, and ends with exit
#    code 0 when closed through the window manager.
# 3. The uninstaller, run silently as the uninstall key says, leaves nothing
#    behind: every file and folder under C:\ and every key and value under
#    HKLM\Software and HKCU\Software is as before the installation. The
#    temporary folders are left out of the comparison: an NSIS uninstaller
#    runs from a copy of itself there, which it cannot delete while running.
# 4. The zip, unpacked into a folder whose name has spaces and non-ASCII
#    letters, holds the same three files, and its program runs from there,
#    shows the chart and ends with 0.
#
#   installer.sh INSTALLER.exe ZIP PROGRAM.exe WINDOW_PROBE.exe VERSION OUTPUT_DIR
#
# Needs an X display with a window manager and a Wine prefix, as e2e.sh; WINE
# names the Wine loader.
set -uo pipefail
if [ $# -ne 6 ]; then
  echo "usage: $0 INSTALLER.exe ZIP PROGRAM.exe WINDOW_PROBE.exe VERSION OUTPUT_DIR" >&2
  exit 2
fi
installer=$1
zip=$2
program=$3
probe=$4
version=$5
out=$6
wine=${WINE:-wine}
if [ -z "${DISPLAY:-}" ] || ! wmctrl -m >/dev/null 2>&1 || [ -z "${WINEPREFIX:-}" ]; then
  echo "needs an X display with a window manager and a Wine prefix (run scripts/test-windows.sh)" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "$0")/chart-probes.sh"

drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/Radar Chart"
menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Radar Chart"
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Radar Chart\Radar Chart.lnk'
# The installer is a 32-bit program, so on 64-bit Windows its keys are in the
# 32-bit view of the registry (Wow6432Node); /reg:32 reads that view on both.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\radarchart'

# Everything under C:\ but the temporary folders, one path a line.
files_snapshot() {
  (cd "$drive_c" && find . \( -ipath './users/*/temp' -o -ipath './windows/temp' \) -prune -o -print |
    LC_ALL=C sort)
}
registry_snapshot() {
  local key tmp="$out/export.reg"
  for key in 'HKLM\Software' 'HKCU\Software'; do
    "$wine" reg export "$key" "$(winepath_of "$tmp")" /y >/dev/null || echo "cannot export $key"
    iconv -f UTF-16 -t UTF-8 "$tmp" | tr -d '\r'
  done
  rm -f "$tmp"
}
winepath_of() { echo "Z:${1//\//\\}"; }

# Value $2 of registry key $1, as reg prints it.
reg_value() {
  "$wine" reg query "$1" /v "$2" /reg:32 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

programs=()
trap 'for pid in "${programs[@]}"; do kill "$pid" 2>/dev/null; done' EXIT

# Waits for the chart in the window titled Form1 and checks it; then closes it
# through the window manager and expects $1 (the started process) to end
# with 0. $2 names the case; $3 is the program file the window must belong to.
see_chart_and_close() {
  local pid=$1 what=$2 expected_process=$3 geometry cx cy cw ch shot="$out/$2.png" mismatches attempt
  local window_id status
  if ! geometry=$("$wine" "$probe" client Form1 60 | tr -d "\r"); then
    fail "$what: no window titled \"Form1\""
    return
  fi
  read -r _ cx cy cw ch <<<"$(grep '^client' <<<"$geometry")"
  local process
  process=$(sed -n 's/^process //p' <<<"$geometry")
  echo "$what: Form1 of $process, client at ($cx, $cy) ${cw}x${ch}"
  [ "$process" = "$expected_process" ] || fail "$what: the window is $process's, not $expected_process's"
  mismatches="no screenshot"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    import -window root "$shot"
    mismatches=$(check_probes "$shot" "$cx" "$cy") && break
    sleep 0.5
  done
  if [ -n "$mismatches" ]; then
    fail "$what: the client area does not show the chart (see $shot):"
    echo "$mismatches" >&2
  else
    echo "  chart seen after $attempt screenshot(s)"
  fi
  window_id=$(xdotool search --all --name '^Form1$' 2>/dev/null | head -n1)
  [ -n "$window_id" ] && wmctrl -i -c "$window_id"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what: the program did not end after the close request"
    return
  fi
  wait "$pid"
  status=$?
  if [ "$status" = 0 ]; then echo "  closed: exit code 0"; else fail "$what: exit code $status, expected 0"; fi
}

# ---- 1. Silent installation ---------------------------------------------------------
files_before=$(files_snapshot)
registry_before=$(registry_snapshot)

"$wine" "$installer" /S
status=$?
[ "$status" = 0 ] || fail "the silent installation ended with $status"

for file in radarchart.exe README.txt LICENSE.txt Uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "no $file in Program Files\\Radar Chart"
done
cmp -s "$program" "$install_dir/radarchart.exe" || fail "the installed radarchart.exe is not the build's"
for link in "Radar Chart.lnk" "Uninstall.lnk"; do
  [ -f "$menu_dir/$link" ] || fail "no Start-menu entry $link"
done
installed_exe='C:\Program Files\Radar Chart\radarchart.exe'
for expected in "DisplayName|Radar Chart" "DisplayVersion|$version" \
  "Publisher|The radarchart authors" "DisplayIcon|$installed_exe" \
  'UninstallString|"C:\Program Files\Radar Chart\Uninstall.exe"'; do
  IFS='|' read -r name value <<<"$expected"
  got=$(reg_value "$uninstall_key" "$name")
  if [ "$got" = "$value" ]; then
    echo "uninstall key: $name = $got"
  else
    fail "the uninstall key's $name is '$got', expected '$value'"
  fi
done

# ---- 2. Started from the Start menu -------------------------------------------------
# start /wait opens the shortcut through the shell and ends with the program's
# exit code.
"$wine" start /wait "$shortcut" &
programs+=($!)
see_chart_and_close $! shortcut "$installed_exe"

# ---- 3. Silent uninstallation ---------------------------------------------------------
uninstaller=$(reg_value "$uninstall_key" UninstallString | tr -d '"')
if [ -z "$uninstaller" ]; then
  fail "no UninstallString to uninstall with"
else
  "$wine" "$uninstaller" /S
  # It returns at once; its copy in the temporary folder does the work.
  for _ in $(seq 300); do
    [ -e "$install_dir" ] || [ -e "$menu_dir" ] || break
    sleep 0.1
  done
  sleep 1
  [ ! -e "$install_dir" ] || fail "Program Files\\Radar Chart is still there: $(ls "$install_dir" | xargs)"
  [ ! -e "$menu_dir" ] || fail "the Start-menu folder is still there: $(ls "$menu_dir" | xargs)"
  if "$wine" reg query "$uninstall_key" /reg:32 >/dev/null 2>&1; then fail "the uninstall key is still there"; fi
  files_after=$(files_snapshot)
  left=$(diff <(echo "$files_before") <(echo "$files_after"))
  [ -z "$left" ] || fail "files differ from before the installation:"$'\n'"$left"
  registry_after=$(registry_snapshot)
  left_keys=$(diff <(echo "$registry_before") <(echo "$registry_after"))
  [ -z "$left_keys" ] || fail "the registry differs from before the installation:"$'\n'"$left_keys"
  [ -n "$left$left_keys" ] || echo "uninstalled: files and registry as before the installation"
fi

# ---- 4. The zip -----------------------------------------------------------------------
unpacked="$out/zip/Programme für alle – ünïcödé"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
top="$unpacked/$(basename "$zip" .zip)"
listing=$(cd "$top" 2>/dev/null && find . -type f | LC_ALL=C sort | xargs)
[ "$listing" = "./LICENSE.txt ./README.txt ./radarchart.exe" ] ||
  fail "the zip holds $listing, expected LICENSE.txt README.txt radarchart.exe in $(basename "$zip" .zip)/"
if [ -f "$top/radarchart.exe" ]; then
  cmp -s "$program" "$top/radarchart.exe" || fail "the zip's radarchart.exe is not the build's"
  "$wine" "$top/radarchart.exe" &
  programs+=($!)
  see_chart_and_close $! zip "$(winepath_of "$top/radarchart.exe")"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "installer and zip under Wine: all checks passed"
