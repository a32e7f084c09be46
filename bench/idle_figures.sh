#!/usr/bin/env bash
# What the program costs while no notification area runs at all (no XEmbed
# tray, no StatusNotifier watcher), beside xclock in the same session: wake-ups
# (the times a thread went to sleep and was woken), CPU time and session-bus
# messages to or from it, per minute. The measuring starts after the 30 s
# notice, whose box then stays open, as a user away from the desk leaves it.
# Usage: bench/idle_figures.sh [PROGRAM...]   (IDLE_SECONDS=60 by default)
# Several programs (a build before and after a change, say) are measured side
# by side in the one session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
programs=()
for p in "${@:-$here/../build/kelvorane}"; do programs+=("$(realpath "$p")"); done
seconds=${IDLE_SECONDS:-60}
source "$here/../tests/e2e/xsession.sh"
source "$here/measure.sh"

session_begin
trap session_end EXIT
KEL_TRAY=none start_session "$work"

# Every thread's voluntary context switches, and CPU nanoseconds.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n}'; }
bus_name() { busctl --user list --no-legend 2>/dev/null | awk -v pid="$1" '$1 ~ /^:/ && $2 == pid {print $1; exit}'; }

names=() pids=()
for i in "${!programs[@]}"; do
  mkdir -p "$work/run$i"
  (cd "$work/run$i" && exec "${programs[$i]}") >"$work/kelvorane$i.log" 2>&1 &
  names+=("kelvorane $((i + 1))") pids+=($!)
done
xclock >"$work/xclock.log" 2>&1 &
names+=(xclock) pids+=($!)
sleep 35

# One monitor for the whole bus; each program's messages are picked out by its
# unique name afterwards.
dbus-monitor --session >"$work/bus.log" 2>&1 &
monitor=$!
sleep 1
declare -a w0 c0
for i in "${!pids[@]}"; do
  w0[$i]=$(wakeups "${pids[$i]}")
  c0[$i]=$(cpu_ns "${pids[$i]}")
done
sleep "$seconds"
printf '%-12s %14s %12s %14s\n' program "wake-ups/min" "CPU ms/min" "bus msgs/min"
for i in "${!pids[@]}"; do
  w=$(($(wakeups "${pids[$i]}") - w0[$i]))
  c=$(($(cpu_ns "${pids[$i]}") - c0[$i]))
  name=$(bus_name "${pids[$i]}")
  msgs=0
  if [ -n "$name" ]; then
    msgs=$(grep -cE "^(method call|method return|signal|error) .*(sender=$name |destination=$name )" "$work/bus.log" || true)
  fi
  awk -v n="${names[$i]}" -v w="$w" -v c="$c" -v m="$msgs" -v s="$seconds" \
    'BEGIN {printf "%-12s %14.0f %12.1f %14.0f\n", n, w * 60 / s, c / 1e6 * 60 / s, m * 60 / s}'
done
kill "$monitor"
