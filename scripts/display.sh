# A private virtual display, started one way by every script that needs one:
# Xvfb picks a free display number and names it through -displayfd, so runs
# side by side never collide. Source this file, then:
#   display_start [XVFB_ARGUMENTS...]  Xvfb on its own display; exports DISPLAY
#   display_start_openbox              openbox on it, once it manages new windows
#   display_stop                       ends what these two started
display_pids=()

display_start() {
  local fd number
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp "$@" >/dev/null 2>&1 &
  display_pids+=($!)
  if ! read -r -t 20 number <&"$fd"; then
    exec {fd}<&-
    echo "Xvfb did not start" >&2
    return 1
  fi
  exec {fd}<&-
  export DISPLAY=":$number"
}

# openbox is ready once it frames a window mapped now: the same check as the
# tests' (tests/support/manager_probe.h), made with x11-utils' clients. A
# manager announces itself, which is all `wmctrl -m` would see, before it
# takes new windows, and a window mapped before is left unmanaged for good;
# so each attempt maps a fresh probe (placed by its own position, so that no
# manager asks the user where), and waits longer than the last. The next
# client may be given the probe's ids: its frame must be gone first.
display_start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  display_pids+=($!)
  local title="display-probe-$$" polls probe info frame="" _
  for polls in 25 50 100 200 400; do
    xmessage -geometry 10x10+0+0 -title "$title" probe >/dev/null 2>&1 &
    probe=$!
    for _ in $(seq "$polls"); do
      if info=$(xwininfo -name "$title" -tree 2>/dev/null) &&
        ! grep -q '^ *Parent window id: .*(the root window)' <<<"$info"; then
        frame=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        break
      fi
      sleep 0.02
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [ -n "$frame" ] && break
  done
  if [ -z "$frame" ]; then
    echo "openbox did not start" >&2
    return 1
  fi
  for _ in $(seq 250); do
    xwininfo -id "$frame" >/dev/null 2>&1 || return 0
    sleep 0.02
  done
  return 0
}

display_stop() {
  local pid
  for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  display_pids=()
}
