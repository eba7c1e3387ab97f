#!/usr/bin/env bash
# The program's window as the desktop shows it under Wine, read back from X:
# 1. Its icon: Wine's X11 driver makes the window class's icons (big and
#    small) into the window's _NET_WM_ICON; every image there must be the
#    program's own icon at that size (the PNGs the .ico was made of), the big
#    (32 x 32) and the small (16 x 16) both present. Without a class icon Wine
#    shows its own.
# 2. Its cursor: after the pointer crosses the manager's right border, and
#    again the bottom one (each with a resize cursor of its own), into the
#    client area, XFixes must show the system's arrow there, the same image
#    as over a reference window whose class cursor is IDC_ARROW. Without a
#    class cursor the pointer keeps whatever shape it came in with.
#
#   icon-cursor.sh PROGRAM.exe WINDOW_PROBE.exe X_PROBE ICON_PNG_DIR OUTPUT_DIR
#
# Needs an X display with a window manager and a Wine prefix, as e2e.sh; WINE
# names the Wine loader.
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 PROGRAM.exe WINDOW_PROBE.exe X_PROBE ICON_PNG_DIR OUTPUT_DIR" >&2
  exit 2
fi
program=$1
probe=$2
x_probe=$3
pngs=$4
out=$5
wine=${WINE:-wine}
if [ -z "${DISPLAY:-}" ] || ! wmctrl -m >/dev/null 2>&1; then
  echo "needs an X display with a window manager (run scripts/test-windows.sh)" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out/icons"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done' EXIT

"$wine" "$program" &
program_pid=$!
pids+=("$program_pid")
geometry=$("$wine" "$probe" client Form1 60 | tr -d "\r")
read -r _ cx cy cw ch <<<"$(grep '^client' <<<"$geometry")"
window_id=$(xdotool search --all --pid "$program_pid" --name '^Form1$' 2>/dev/null | head -n1)
if [ -z "${cx:-}" ] || [ -z "$window_id" ]; then
  echo "no window titled \"Form1\" of the program" >&2
  exit 1
fi
echo "Form1: client at ($cx, $cy) ${cw}x${ch}, X window $window_id"

# ---- 1. The icon ------------------------------------------------------------------
if images=$("$x_probe" icons "$window_id" "$out/icons"); then
  echo "_NET_WM_ICON holds:" $(awk '{ print $2 "x" $3 }' <<<"$images")
  for size in 32 16; do
    grep -qx "icon $size $size" <<<"$images" || fail "no ${size}x${size} image in _NET_WM_ICON"
  done
  while read -r _ w h; do
    if [ "$w" != "$h" ] || [ ! -f "$pngs/icon-$w.png" ]; then
      fail "a ${w}x${h} image in _NET_WM_ICON, a size the program's icon does not have"
      continue
    fi
    differing=$(compare -metric AE -fuzz 1% "$out/icons/icon-${w}x${h}.pam" "$pngs/icon-$w.png" \
      null: 2>&1)
    if [ "$differing" = 0 ]; then
      echo "  ${w}x${h}: the program's icon"
    else
      fail "the ${w}x${h} image of _NET_WM_ICON is not the program's icon ($differing pixels differ; $out/icons)"
    fi
  done <<<"$images"
else
  fail "the window has no _NET_WM_ICON"
fi

# ---- 2. The cursor ----------------------------------------------------------------
# The arrow as this display shows it: over a window of the system's arrow,
# away from the form.
"$wine" "$probe" arrow-window 900 100 200 200 60 &
pids+=($!)
reference=""
if "$wine" "$probe" client "arrow reference" 30 >/dev/null; then
  xdotool mousemove 1000 200
  sleep 0.5
  reference=$("$x_probe" cursor)
  "$wine" "$probe" close "arrow reference" >/dev/null
fi
echo "the arrow: ${reference:-none}"
[ -n "$reference" ] || fail "no reading of the arrow over the reference window"

# The manager's frame around the client: left, right, top, bottom.
read -r _ right _ bottom <<<"$(xprop -id "$window_id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"

# Moves the pointer from ($2, $3), on a border, in 12 steps of ($4, $5) into the
# client area; the cursor on the border must not be the arrow and the cursor
# in the client area must.
cross() {
  local border=$1 x=$2 y=$3 dx=$4 dy=$5 on_border inside i
  xdotool mousemove "$x" "$y"
  sleep 0.5
  on_border=$("$x_probe" cursor)
  echo "$border border: $on_border"
  if [ "$on_border" = "$reference" ]; then
    fail "the $border border shows the arrow too, so crossing it proves nothing"
    return
  fi
  for i in $(seq 12); do
    x=$((x + dx)) y=$((y + dy))
    xdotool mousemove "$x" "$y"
    sleep 0.05
  done
  # The program sets the cursor when it hears of the motion: give it a moment.
  for i in $(seq 20); do
    inside=$("$x_probe" cursor)
    [ "$inside" = "$reference" ] && break
    sleep 0.1
  done
  echo "  client area at ($x, $y) after it: $inside"
  [ "$inside" = "$reference" ] || fail "after the $border border the client area shows $inside, not the arrow"
}

if [ -n "$reference" ] && [ -n "${right:-}" ]; then
  cross right $((cx + cw + right / 2)) $((cy + ch / 2)) -4 0
  cross bottom $((cx + cw / 2)) $((cy + ch + bottom / 2)) 0 -4
elif [ -n "$reference" ]; then
  fail "the manager gave the window no _NET_FRAME_EXTENTS"
fi

"$wine" "$probe" close Form1 >/dev/null
for _ in $(seq 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  fail "the program did not end after its close request"
else
  wait "$program_pid"
  status=$?
  [ "$status" = 0 ] || fail "exit code $status after the close request, expected 0"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "icon and cursor under Wine: all checks passed"
