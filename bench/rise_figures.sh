#!/usr/bin/env bash
# What one showing costs, beside a bare Qt tray program (bench/bare_tray.cpp,
# whose icon shows a plain window of the same size in the same place, at
# once) in the same X session: CPU time of the program and of the X server
# per rise (from the click on the icon to the window at rest) and per
# dismissal (Esc), the passes of the program's event loop run from inside an
# event's handling per rise, and the program's X connections before the first
# showing, while shown and hidden again afterwards. Medians over RISES
# showings (20 by default).
# Usage: bench/rise_figures.sh [PROGRAM [BUILD]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/kelvorane}")
build=$(realpath "${2:-$here/../build}")
rises=${RISES:-20}
source "$here/../tests/e2e/xsession.sh"
source "$here/measure.sh"

session_begin
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; session_end' EXIT
start_session "$work"
xserver=${session_pids[0]}
mkdir -p "$work/run"
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# A program's windows of class CLASS: id width height x y map-state.
# WM_CLASS as Qt makes it: the class is the name with a capital.
windows_of() { class_windows "$1" "${1^}"; }
icon_of() { windows_of "$1" | awk '$6 == "IsViewable" && $2 <= 64 && $3 <= 64 && $2 > 1 {print $2, $3, $4, $5; f=1} END {exit !f}'; }
at_rest() { windows_of "$1" | awk -v x="$rest_x" -v y="$rest_y" '$2 == 265 && $3 == 361 && $4 == x && $5 == y && $6 == "IsViewable" {f=1} END {exit !f}'; }
hidden() { ! windows_of "$1" | grep -q '265 361 .* IsViewable'; }

# measure NAME CLASS COMMAND...: starts the program and shows and hides it
# RISES times; prints one line of medians.
measure() {
  local name=$1 class=$2 w h x y i c0 c1 x0 x1 p0 p1 before shown after
  shift 2
  rm -f "$work/passes"
  (cd "$work/run" && KEL_LOOP_PASSES="$work/passes" LD_PRELOAD="$build/bench/libloop_passes.so" exec "$@") >"$work/$name.log" 2>&1 &
  pid=$!
  poll_until icon_of "$class"
  read -r w h x y < <(icon_of "$class")
  sleep 2
  before=$(x_connections "$pid")
  : >"$work/rise" >"$work/sink"
  for ((i = 0; i < rises; i++)); do
    sleep 0.5  # no double-click, and at rest
    c0=$(cpu_ns "$pid") x0=$(cpu_ns "$xserver")
    read -r _ p0 < <(loop_passes "$work/passes")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.7  # the rise is over, and the refresh's first tick is not yet due
    c1=$(cpu_ns "$pid") x1=$(cpu_ns "$xserver")
    read -r _ p1 < <(loop_passes "$work/passes")
    at_rest "$class" || { echo "$name: showing $i did not come to rest"; exit 1; }
    shown=$(x_connections "$pid")
    echo "$(((c1 - c0) / 1000)) $(((x1 - x0) / 1000)) $((p1 - p0))" >>"$work/rise"
    sleep 0.2
    c0=$(cpu_ns "$pid") x0=$(cpu_ns "$xserver")
    xdotool key Escape
    sleep 0.7
    c1=$(cpu_ns "$pid") x1=$(cpu_ns "$xserver")
    hidden "$class" || { echo "$name: Esc did not hide it"; exit 1; }
    echo "$(((c1 - c0) / 1000)) $(((x1 - x0) / 1000))" >>"$work/sink"
  done
  after=$(x_connections "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  printf '%-12s %9.1f %9.1f %9.1f %9.1f %8d %7d %6d %6d\n' "$name" \
    "$(awk '{print $1 / 1000}' "$work/rise" | median)" "$(awk '{print $2 / 1000}' "$work/rise" | median)" \
    "$(awk '{print $1 / 1000}' "$work/sink" | median)" "$(awk '{print $2 / 1000}' "$work/sink" | median)" \
    "$(awk '{print $3}' "$work/rise" | median)" "$before" "$shown" "$after"
}

printf '%-12s %9s %9s %9s %9s %8s %7s %6s %6s\n' program "rise ms" "X ms" "hide ms" "X ms" "nested" "X-conn" shown after
measure kelvorane kelvorane "$program"
measure bare_tray bare_tray "$build/bench/bare_tray"
echo "(CPU time in ms, medians of $rises showings; nested: event-loop passes from inside an event's handling per rise;"
echo " X-conn: X connections hidden before the first showing, shown, and hidden after the last)"
