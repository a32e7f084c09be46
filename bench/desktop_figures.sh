#!/usr/bin/env bash
# Figures for the real program in a real X session: start-up to the icon,
# resident memory hidden and shown, CPU time hidden and shown, and the time
# from a click on the icon to the window at rest.
# Usage: bench/desktop_figures.sh [PROGRAM]   (SECONDS_EACH=60 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/kelvorane}")
seconds=${SECONDS_EACH:-60}
source "$here/../tests/e2e/xsession.sh"
source "$here/measure.sh"

session_begin
pid=
trap session_end EXIT
start_session "$work"
mkdir -p "$work/run"

at_rest() { window_at_rest; }

# state LABEL: resident memory, then CPU time over the measuring period.
state() {
  local t0 t1 hz
  sleep 2
  echo "resident memory $1:   $(rss_kb "$pid") kB"
  hz=$(getconf CLK_TCK)
  t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v l="$1" \
    'BEGIN {printf "CPU %s over %d s:   %d ticks, %.3f %% of one core\n", l, s, d, 100 * d / hz / s}'
}

t0=$(now)
(cd "$work/run" && exec "$program") >"$work/log" 2>&1 &
pid=$!
poll_until tray_icon
echo "start to icon embedded:   $(ms_between "$t0" "$(now)") ms"
state hidden

t0=$(now)
click_icon 1
poll_until at_rest
echo "click to window at rest:  $(ms_between "$t0" "$(now)") ms"
state shown
