#!/usr/bin/env bash
# Figures for the real program in a real X session: start-up to the icon,
# resident memory hidden and shown, CPU time hidden and shown, and the time
# from a click on the icon to the window at rest.
# Usage: bench/desktop_figures.sh [PROGRAM]   (SECONDS=60 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/kelvorane}")
seconds=${SECONDS_EACH:-60}
source "$here/../tests/e2e/xsession.sh"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_session; rm -rf "$work"' EXIT
start_session "$work"
mkdir -p "$work/run"
export HOME="$work" XDG_CONFIG_HOME="$work/config"

now() { date +%s.%N; }
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (b - a) * 1000}'; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
poll_until() { until "$@" >/dev/null 2>&1; do sleep 0.005; done; }
at_rest() { main_window | grep -q '751 391 IsViewable'; }
cpu_over() {  # percent of one core over the given seconds
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  t0=$(cpu_ticks "$pid")
  sleep "$1"
  t1=$(cpu_ticks "$pid")
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$1" 'BEGIN {printf "%d ticks, %.3f %% of one core", d, 100 * d / hz / s}'
}

t0=$(now)
(cd "$work/run" && exec "$program") >"$work/log" 2>&1 &
pid=$!
poll_until tray_icon
t1=$(now)
echo "start to icon embedded:   $(elapsed_ms "$t0" "$t1") ms"
sleep 2
echo "resident memory hidden:   $(rss_kb "$pid") kB"
echo "CPU hidden over ${seconds} s:   $(cpu_over "$seconds")"

t0=$(now)
click_icon 1
poll_until at_rest
t1=$(now)
echo "click to window at rest:  $(elapsed_ms "$t0" "$t1") ms"
sleep 2
echo "resident memory shown:    $(rss_kb "$pid") kB"
echo "CPU shown over ${seconds} s:    $(cpu_over "$seconds")"
