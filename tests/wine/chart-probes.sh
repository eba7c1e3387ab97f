# What the chart looks like under Wine, for the tests that look at the
# program's window on the screen: source this file, then
#   check_probes SCREENSHOT CLIENT_X CLIENT_Y
# compares the probes below against the screenshot with the client area's
# top-left corner at (CLIENT_X, CLIENT_Y).

# RGB of pixel ($2, $3) of image $1, as "R G B".
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 rgb:- | od -An -tu1 | xargs
}

# The chart's probes, client coordinates, in solid interiors at least three
# pixels from any edge: Wine's GDI+ draws without anti-aliasing, Windows' with,
# and both agree there. Opaque strokes are exact; the five translucent passes
# of the data fill may round each pass differently (169 vs 168 over black).
probes=(
  # what                      x   y   R   G   B  tolerance
  "ring                     300 500 128 128 128 0"
  "ring-left                100 300 128 128 128 0"
  "spoke-3                  241 380 255 255 255 0"
  "tick-spoke-1             308 128 255 255 255 0"
  "pentagon-bottom          300 461 192 192 192 0"
  "pentagon-over-ring       300 103 192 192 192 0"
  "fill-over-black          350 260 169 169   0 3"
  "fill-over-spoke          300 200 255 255  86 3"
  "between-pentagon-ring    196 157   0   0   0 0"
  "client-top-left           20  20   0   0   0 0"
)

# Compares the probes against screenshot $1 with the client at ($2, $3);
# prints one line per mismatch and returns their count.
check_probes() {
  local shot=$1 cx=$2 cy=$3 bad=0 line name x y r g b tol got gr gg gb
  for line in "${probes[@]}"; do
    read -r name x y r g b tol <<<"$line"
    got=$(pixel "$shot" $((cx + x)) $((cy + y)))
    read -r gr gg gb <<<"$got"
    if [ $((gr > r ? gr - r : r - gr)) -gt "$tol" ] || [ $((gg > g ? gg - g : g - gg)) -gt "$tol" ] ||
      [ $((gb > b ? gb - b : b - gb)) -gt "$tol" ]; then
      echo "  $name at ($x, $y): got ($got), expected ($r $g $b) +-$tol"
      bad=$((bad + 1))
    fi
  done
  return $bad
}
