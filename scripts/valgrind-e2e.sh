#!/usr/bin/env bash
# One end-to-end run of the program under valgrind memcheck, on a private
# virtual display with a window manager: start, first paint, a few repaints
# (resizes and a full-screen expose), close through the window manager.
#
#   scripts/valgrind-e2e.sh [PROGRAM [SOURCES]]
#
# PROGRAM defaults to build/radarchart, SOURCES (the tree it was built from)
# to this checkout.
#
# Fails when valgrind finds memory definitely lost, or a memory error, made by
# this project's code; when the program does not
# show its window, or does not exit 0 after the close.
#
# Every stack ends in our main(), so "a frame in our sources" means the frame
# that made the allocation or the bad access, or the call into the library
# that did (see below). Leaks inside system libraries (X11, Cairo, fontconfig,
# the C library) are theirs to fix; what they keep for the life of the
# process (caches, connection buffers) is "still reachable" and not counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/radarchart}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "valgrind-e2e: no program at $program (build it first)" >&2; exit 2; }
sources=$(cd "${2:-$root}" && pwd)

work=$(mktemp -d /tmp/radarchart-valgrind.XXXXXX)
log=$work/memcheck.log
source "$root/scripts/display.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  display_stop
}
trap cleanup EXIT

display_start -bs
display_start_openbox || exit 1

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --num-callers=40 --fullpath-after= \
  --track-origins=yes --log-file="$log" "$program" &
app=$!
pids+=($app)

if ! window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1); then
  echo "valgrind-e2e: the window did not appear; valgrind log: $log" >&2
  exit 1
fi
sleep 3  # the first paint, at valgrind's pace
for size in "900 800" "300 200" "615 560"; do
  # shellcheck disable=SC2086
  xdotool windowsize "$window" $size
  sleep 2
done
xrefresh  # every window exposed once more
sleep 2

wmctrl -i -c "$window"  # a close through the window manager
status=0
for _ in $(seq 600); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  echo "valgrind-e2e: the program did not exit within 60 s of the close" >&2
  exit 1
fi
wait "$app" || status=$?

# Each report is a block of lines "==PID== ..." ending with an empty one. A
# definite leak or an error is ours when the code that made it is ours: the
# first frame below valgrind's allocator is in our sources, or it is in a
# library that our code called directly (the frame below that library's own
# frames is ours: memory it handed us, or an object we never released).
# Library calling library (Cairo into fontconfig, Xlib into xcb) is theirs.
ours=$(awk -v root="$sources/" '
  function owner(line,   object) {
    if (line ~ /vg_replace_|\/valgrind\//) return "valgrind"
    if (index(line, "(" root) > 0 || index(line, "(in " root) > 0) return "ours"
    if (match(line, /\(in [^)]*\)$/)) return substr(line, RSTART + 4, RLENGTH - 5)
    return "other"
  }
  function flush(   i, first, next_owner) {
    if (block != "" && interesting && nframes > 0) {
      i = 1
      while (i <= nframes && frames[i] == "valgrind") i++
      first = frames[i]
      while (i <= nframes && frames[i] == first) i++
      next_owner = (i <= nframes) ? frames[i] : ""
      if (first == "ours" || next_owner == "ours") { print block; n++ }
    }
    block = ""; interesting = 0; nframes = 0; stack_done = 0
  }
  {
    line = $0; sub(/^==[0-9]+== ?/, "", line)
    if (line == "") { flush(); next }
    if (block == "" && (line ~ /definitely lost in loss record/ ||
                        line ~ /^(Invalid (read|write|free)|Mismatched free|Conditional jump|Use of uninitialised|Syscall param|Source and destination overlap)/))
      interesting = 1
    # Only the first stack counts; where a block was allocated comes after it.
    if (interesting && line ~ /^ +(at|by) 0x/ && !stack_done) frames[++nframes] = owner(line)
    if (interesting && nframes > 0 && line !~ /^ +(at|by) 0x/) stack_done = 1
    block = block line "\n"
  }
  END { flush(); if (n == 0) exit 1 }
' "$log" || true)

echo "valgrind-e2e: $(grep -E 'ERROR SUMMARY|definitely lost:' "$log" | sed 's/^==[0-9]*== //' | paste -sd ';' -)"
echo "valgrind-e2e: full log: $log"
failed=0
if [ -n "$ours" ]; then
  echo "valgrind-e2e: reports that pass through our code:" >&2
  printf '%s\n' "$ours" >&2
  failed=1
fi
if [ "$status" -ne 0 ]; then
  echo "valgrind-e2e: the program exited with status $status after the close" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "valgrind-e2e: passed"
exit "$failed"
