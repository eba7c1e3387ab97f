#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine, as a person would see it.
#
#   e2e.sh PROGRAM.exe WINDOW_PROBE.exe FORM.dfm OUTPUT_DIR
#
# Needs an X display with a window manager (DISPLAY), and a Wine prefix
# (WINEPREFIX); scripts/test-windows.sh provides both. WINE names the Wine
# loader that runs the build's programs (wine for 32-bit, wine64 for 64-bit).
#
# 1. The program opens a window titled "Form1"; a screenshot of the X screen
#    shows the chart on black in its client area (OUTPUT_DIR/form1.png).
# 2. Closing it through the window manager ends the program with exit code 0.
# 3. With a line of its form resource broken (wrong type, unknown property or
#    handler, missing "=", unterminated string), the program shows the
#    framework's exception display naming the property and the line, and exits
#    with a non-zero code. The message box comes from common controls 6 (the
#    manifest's), loaded from the side-by-side store into the program.
# 4. 32-bit only: on a virtual desktop larger than any buffer a 32-bit program
#    can have, the window is made 32767 x 32767: its paint fails and the error
#    is shown, on the part of the desktop the X screen shows, under the user's
#    pointer, not at the middle of the window. After OK the program tries once
#    more; that fails the same way, and the dialog does not come back: the user
#    can close the window (exit code 0), minimise and restore it (which tries,
#    and shows the error, once more), or set it back to 615 x 582, after or
#    before dismissing the dialog, and see the chart again with no other help.
#    A 64-bit program can have that buffer (4 GiB), and no window can be
#    larger, so no window size makes its paint fail; besides, a 64-bit Wine 8
#    program whose window grows to 32767 x 32767 dies of an X I/O error ("Bad
#    address") in Wine's X11 driver. So the case is skipped for the 64-bit
#    build; its bitmap's refusal of a size past the system's limit is tested
#    in tests/vcl/graphics_test.cpp.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 PROGRAM.exe WINDOW_PROBE.exe FORM.dfm OUTPUT_DIR" >&2
  exit 2
fi
program=$1
probe=$2
form=$3
out=$4
if [ -z "${DISPLAY:-}" ] || ! wmctrl -m >/dev/null 2>&1; then
  echo "needs an X display with a window manager (run scripts/test-windows.sh)" >&2
  exit 1
fi
mkdir -p "$out"
wine=${WINE:-wine}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

program_pid=""
stop_program() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  program_pid=""
}

# Section 4 runs the program on a large virtual desktop, chosen in the
# prefix's registry; the choice is undone when the test ends, however it ends.
large_desktop=radarchart-large
desktop_key='HKCU\Software\Wine\Explorer'
use_large_desktop() {
  "$wine" reg add "$desktop_key" /v Desktop /d "$large_desktop" /f >/dev/null &&
    "$wine" reg add "$desktop_key\Desktops" /v "$large_desktop" /d 32767x32767 /f >/dev/null
}
leave_large_desktop() {
  "$wine" reg delete "$desktop_key" /v Desktop /f >/dev/null 2>&1
  "$wine" reg delete "$desktop_key\Desktops" /v "$large_desktop" /f >/dev/null 2>&1
}

trap 'stop_program; leave_large_desktop' EXIT

# Waits up to $2 seconds for child $1 to end; sets exit_code to its exit code,
# or to "timeout".
exit_code=""
wait_exit() {
  local pid=$1 seconds=$2 i
  for i in $(seq 1 $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      exit_code=$?
      return
    fi
    sleep 0.1
  done
  exit_code=timeout
}

# The chart's probes and check_probes().
source "$(dirname "$0")/chart-probes.sh"

# ---- 1. The window and its picture ------------------------------------------------

"$wine" "$program" &
program_pid=$!

geometry=$("$wine" "$probe" client Form1 60 | tr -d "\r") || fail "no window titled \"Form1\" appeared"
echo "$geometry"
read -r _ wx wy ww wh <<<"$(grep '^window' <<<"$geometry")"
read -r _ cx cy cw ch <<<"$(grep '^client' <<<"$geometry")"

if [ -n "${cx:-}" ]; then
  echo "Form1: outer ($wx, $wy) ${ww}x${wh}, client at ($cx, $cy) ${cw}x${ch}"
  [ "$wx" = 192 ] && [ "$wy" = 107 ] || fail "outer position ($wx, $wy), expected (192, 107)"
  [ "$ww" = 615 ] && [ "$wh" = 582 ] || fail "outer size ${ww}x${wh}, expected 615x582"
  # The black fill reaches the far corner of the client area, whatever its size.
  probes+=("client-bottom-right $((cw - 3)) $((ch - 3)) 0 0 0 0")

  # The first paint may still be on its way: retry the screenshot a few times.
  mismatches=""
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    import -window root "$out/form1.png"
    mismatches=$(check_probes "$out/form1.png" "$cx" "$cy") && break
    sleep 0.5
  done
  if [ -n "$mismatches" ]; then
    fail "the client area does not show the chart (see $out/form1.png):"
    echo "$mismatches" >&2
  else
    echo "chart seen in the client area after $attempt screenshot(s): $out/form1.png"
  fi
fi

# ---- 2. Closing through the window manager ---------------------------------------
window_id=$(xdotool search --all --pid "$program_pid" --name '^Form1$' 2>/dev/null | head -n1)
if [ -z "$window_id" ]; then
  fail "no X window of the program titled \"Form1\""
else
  # wmctrl asks the window manager, which sends WM_DELETE_WINDOW to the program.
  wmctrl -i -c "$window_id"
  wait_exit "$program_pid" 30
  if [ "$exit_code" = 0 ]; then
    echo "closed through the window manager: exit code 0"
    program_pid=""
  else
    fail "after the close request the program's exit code is $exit_code, expected 0"
  fi
fi
stop_program

# ---- 3. Corrupted form resources ---------------------------------------------------
# Each case breaks the line that sets one property of the program's own form;
# the exception display has to name what it could not read and that line.
bad_forms=(
  # property to break | the line put in its place | what the message names
  "Width|Width = 'wide'|Width"
  "Color|Colour = clBtnFace|Colour"
  "OnClose|OnClose = FormShut|OnClose"
  "Height|Height 582|Height"
  "Caption|Caption = 'Form1|Caption"
)

check_bad_form() {
  local property=$1 replacement=$2 named=$3 case_dir line dialog
  line=$(grep -n -m1 -E "^[[:space:]]*${property}[[:space:]]*=" "$form" | cut -d: -f1)
  if [ -z "$line" ]; then
    fail "$form sets no $property to break"
    return
  fi
  case_dir="$out/bad-$property"
  mkdir -p "$case_dir"
  awk -v n="$line" -v r="  $replacement" 'NR == n { print r; next } { print }' "$form" \
    >"$case_dir/Unit1.dfm"
  cp "$program" "$case_dir/radarchart.exe"
  if ! "$wine" "$probe" set-resource "$case_dir/radarchart.exe" TFORM1 "$case_dir/Unit1.dfm"; then
    fail "$property: could not put the broken form into a copy of the program"
    return
  fi

  "$wine" "$case_dir/radarchart.exe" &
  program_pid=$!
  if ! dialog=$("$wine" "$probe" dialog 60 | tr -d "\r"); then
    fail "$property: no exception display"
  else
    echo "$property broken on line $line: $(grep '^text' <<<"$dialog" | cut -d' ' -f2- | xargs)"
    grep -q -- "$named" <<<"$dialog" || fail "$property: the message does not name $named"
    grep -q "line $line\b" <<<"$dialog" || fail "$property: the message does not name line $line"
    if grep -qx "shown Form1" <<<"$dialog"; then fail "$property: the form opened nonetheless"; fi
    grep -qi '^module .*\\winsxs\\[^\\]*common-controls[^\\]*_6\.0\.' <<<"$dialog" ||
      fail "$property: the message box is not drawn by common controls 6 (loaded: $(grep '^module' <<<"$dialog" | cut -d' ' -f2- | xargs))"
  fi
  wait_exit "$program_pid" 30
  if [ "$exit_code" = timeout ]; then
    fail "$property: the program did not end after its failed start"
  elif [ "$exit_code" = 0 ]; then
    fail "$property: a failed start ended with exit code 0"
  else
    echo "  failed start: exit code $exit_code"
    program_pid=""
  fi
  stop_program
}

for case_line in "${bad_forms[@]}"; do
  IFS='|' read -r property replacement named <<<"$case_line"
  check_bad_form "$property" "$replacement" "$named"
done

# ---- 4. An impossible size, undone --------------------------------------------------
# A Wine virtual desktop of X's largest size lets the window grow past the
# screen (a window cannot be made larger than its desktop). 32767 x 32767 x 4
# bytes is all but the whole 4 GiB that a 32-bit program can address even when
# large-address aware, so its buffer can never be had.

# Presses OK in every error dialog, until none comes within a few seconds
# (dismissing one lets the program try its paint again, which may fail again).
dismiss_dialogs() {
  local _
  for _ in 1 2 3 4 5 6; do
    "$wine" "$probe" dialog 3 >/dev/null 2>&1 || return 0
  done
  fail "$1: the error dialog keeps coming back"
}

# After OK, the one try that follows fails the same way: no dialog may come.
no_dialog_comes() {
  if "$wine" "$probe" dialog 4 >/dev/null 2>&1; then
    fail "$1: the error dialog came back after OK with nothing changed"
    dismiss_dialogs "$1"
  fi
}

# The error dialog described by probe output $2 lies on the X screen, which
# shows the desktop's top-left part from ($3, $4) on, and over the window
# (whose top-left corner is at (192, 107) of the desktop).
check_dialog_seen() {
  local order=$1 dialog=$2 dx=$3 dy=$4 bx by bw bh
  read -r _ bx by bw bh <<<"$(grep '^box' <<<"$dialog")"
  if [ -z "${bh:-}" ]; then
    fail "$order: the probe gave no rectangle for the dialog"
    return
  fi
  echo "$order: error dialog at ($((bx + dx)), $((by + dy))) ${bw}x${bh}" \
    "on the ${screen_width}x${screen_height} screen"
  if [ "$bx" -lt 0 ] || [ "$by" -lt 0 ] || [ $((dx + bx + bw)) -gt "$screen_width" ] ||
    [ $((dy + by + bh)) -gt "$screen_height" ]; then
    fail "$order: the error dialog at ($((bx + dx)), $((by + dy))) ${bw}x${bh} is off the screen"
  fi
  if [ $((bx + bw / 2)) -lt 192 ] || [ $((by + bh / 2)) -lt 107 ]; then
    fail "$order: the error dialog at ($bx, $by) of the desktop is not over the window"
  fi
}

# Waits for the program to end after a close request; it must end with 0.
closes_with_zero() {
  "$wine" "$probe" syscommand Form1 close >/dev/null
  wait_exit "$program_pid" 30
  if [ "$exit_code" = 0 ]; then
    echo "$1: closed, exit code 0"
    program_pid=""
  else
    fail "$1: after the close request the exit code is $exit_code, expected 0"
  fi
}

read -r screen_width screen_height <<<"$(xdpyinfo | awk '/dimensions:/ { split($2, a, "x"); print a[1], a[2] }')"

impossible_size() {
  local order=$1 shot="$out/impossible-$1.png" big back dx dy mismatches attempt dialog
  "$wine" "$program" &
  program_pid=$!
  if ! "$wine" "$probe" client Form1 60 >/dev/null; then
    fail "$order: no window titled \"Form1\" on the large desktop"
    stop_program
    return
  fi
  # The desktop is an X window of its own, framed by the manager: client
  # coordinates are relative to its inside.
  read -r dx dy <<<"$(xwininfo -name "$large_desktop - Wine desktop" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')"
  # The user's pointer rests on the window, in the middle of the screen.
  xdotool mousemove $((screen_width / 2)) $((screen_height / 2))
  big=$("$wine" "$probe" resize Form1 32767 32767 | tr -d "\r" | grep '^window')
  echo "$order: resized to: $big"
  [ "$big" = "window 192 107 32767 32767" ] || fail "$order: the window did not reach 32767x32767"
  if [ "$order" = resize-then-dismiss ]; then
    dialog=$("$wine" "$probe" dialog 30 keep | tr -d "\r")
  else
    dialog=$("$wine" "$probe" dialog 30 | tr -d "\r")
  fi
  if [ -z "$dialog" ]; then
    fail "$order: no error dialog at 32767x32767"
  else
    check_dialog_seen "$order" "$dialog" "$dx" "$dy"
  fi

  case $order in
    dismiss-then-close)
      no_dialog_comes "$order"
      closes_with_zero "$order"
      stop_program
      return
      ;;
    dismiss-then-restore)
      no_dialog_comes "$order"
      "$wine" "$probe" syscommand Form1 minimize >/dev/null
      sleep 1
      "$wine" "$probe" syscommand Form1 restore >/dev/null
      # Shown again, the window tries its paint again: that error is shown
      # once, and after its OK the dialog stays away again.
      if dialog=$("$wine" "$probe" dialog 30 | tr -d "\r"); then
        check_dialog_seen "$order" "$dialog" "$dx" "$dy"
      else
        fail "$order: no error dialog after the window was restored at 32767x32767"
      fi
      no_dialog_comes "$order"
      closes_with_zero "$order"
      stop_program
      return
      ;;
    dismiss-then-resize)
      no_dialog_comes "$order"
      ;;
  esac
  back=$("$wine" "$probe" resize Form1 615 582 | tr -d "\r")
  read -r _ cx cy cw ch <<<"$(grep '^client' <<<"$back")"
  dismiss_dialogs "$order"

  local saved_probes=("${probes[@]}") line
  probes=()
  for line in "${saved_probes[@]}"; do
    [[ $line == client-bottom-right* ]] || probes+=("$line")
  done
  probes+=("client-bottom-right $((cw - 3)) $((ch - 3)) 0 0 0 0")
  mismatches="no screenshot"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    import -window root "$shot"
    mismatches=$(check_probes "$shot" $((dx + cx)) $((dy + cy))) && break
    sleep 0.5
  done
  probes=("${saved_probes[@]}")
  if [ -n "$mismatches" ]; then
    fail "$order: after the size came back the client area does not show the chart (see $shot):"
    echo "$mismatches" >&2
  else
    echo "$order: chart seen again after $attempt screenshot(s): $shot"
  fi

  closes_with_zero "$order"
  stop_program
}

case "$(file -b "$program")" in
  PE32+*) echo "impossible size: skipped for the 64-bit program, which can have a 32767 x 32767 buffer" ;;
  *)
    if use_large_desktop; then
      for order in dismiss-then-close dismiss-then-restore dismiss-then-resize resize-then-dismiss; do
        impossible_size "$order"
      done
    else
      fail "could not set up a large virtual desktop"
    fi
    leave_large_desktop
    ;;
esac

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "end-to-end under Wine: all checks passed"
