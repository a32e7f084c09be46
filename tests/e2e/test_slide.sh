#!/usr/bin/env bash
# The slide as the X server carries it out, recorded by xmoves: SLIDES times
# (20 by default) a left click on the icon, then Esc. With KEL_SCALE=2 every
# figure below is in twice as many screen pixels. Each rise starts with the
# window's top at the screen's bottom edge when it is mapped, climbs in 24 px
# steps at a fixed left and ends exactly at its resting place; each dismissal sinks in
# 24 px steps and the window is unmapped only once its top is at or below the
# edge, also after another program resized the hidden window. Prints how
# long the rises and the dismissals took.
# Usage: test_slide.sh PROGRAM XMOVES ARTEFACT_DIR
set -euo pipefail
slides=${SLIDES:-20}
source "$(dirname "$0")/xsession.sh"
e2e_begin slide "$1" "$3"
xmoves=$(realpath "$2")

start_session "$work"
mkdir -p "$work/run"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 tray_icon || fail "icon not embedded"
"$xmoves" $((265 * scale)) $((361 * scale)) >"$work/moves" &
session_pids+=($!)
wait_for 5 grep -q ready "$work/moves" || fail "xmoves did not start"

for ((i = 1; i <= slides; i++)); do
  sleep 0.5  # two clicks within the double-click time make a double-click, which does nothing
  click_icon 1
  wait_for 5 window_at_rest || fail "slide $i: not at rest in its corner: $(main_window)"
  xdotool key Escape
  wait_for 5 main_window_hidden || fail "slide $i: Esc did not hide the window"
  if ((i == 1)); then
    # Another program resizes the hidden window: the window keeps its own size
    # and its resting place.
    xdotool windowsize "$(main_window | awk '{print $1}')" $((289 * scale)) $((172 * scale))
  fi
done
# xmoves has seen the last slide's end.
all_recorded() { [ "$(grep -c ' unmap$' "$work/moves")" -ge "$slides" ]; }
wait_for 5 all_recorded || fail "xmoves did not record every slide"

# Checks the recorded moves slide by slide and prints the durations.
awk -v slides="$slides" -v left="$rest_x" -v rest="$rest_y" -v edge="$edge_y" -v step=$((24 * scale)) '
  function bad(why) { print "slide " n ": " why; failed = 1; exit 1 }
  $2 == "configure" { x = $3; y = $4
    if (x != left) bad("left " x " at top " y)
    if (state == "rising") {
      if (y != last - step && !(y == rest && last - step < rest)) bad("rose from " last " to " y)
      if (y == rest) { state = "rest"; rise[n] = $1 - mapped }
    } else if (state == "rest" || state == "sinking") {
      if (state == "rest") { sinkStart = $1; state = "sinking" }
      else if (y != last + step) bad("sank from " last " to " y)
    }
    last = y; next }
  $2 == "map" { n++; last = $4
    if ($3 != left || $4 < edge) bad("mapped at " $3 "," $4 ", not below the bottom edge")
    state = "rising"; mapped = $1; next }
  $2 == "unmap" && state == "hidden" { next }
  $2 == "unmap" {
    if (state != "sinking") bad("hidden while " state)
    if (last < edge) bad("hidden with its top at " last ", above the bottom edge")
    sink[n] = $1 - sinkStart; state = "hidden"; next }
  END {
    if (failed) exit 1
    if (n != slides) { print "recorded " n " slides of " slides; exit 1 }
    for (i = 1; i <= n; i++) { r += rise[i]; s += sink[i] }
    printf "rise: %.1f ms on average, dismissal: %.1f ms on average (%d slides)\n", r / n, s / n, n
  }' "$work/moves" || { cp "$work/moves" "$artefacts.moves" 2>/dev/null || true; fail "the recorded slide is wrong"; }

echo "1 passed, 0 failed"
