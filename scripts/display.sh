# A private virtual display, started one way by every script that needs one:
# Xvfb picks a free display number and names it through -displayfd, so runs
# side by side never collide. Source this file, then:
#   display_start [XVFB_ARGUMENTS...]  Xvfb on its own display; exports DISPLAY
#   display_start_openbox              openbox on it, once it answers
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

display_start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  display_pids+=($!)
  local _
  for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}

display_stop() {
  local pid
  for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  display_pids=()
}
