#!/usr/bin/env bash
# What the window costs while it shows, beside `xclock -update 1` (a clock
# face with a second hand, redrawn each second) in the same X session:
# wake-ups (the times one of the process's threads went to sleep and was
# woken), CPU time of the process and of the X server, per minute. The X
# server's share is what it spent while the window showed less what it spent
# over as long a time before, while the window was hidden and xclock ran
# alone. xclock's own X server time is that hidden period's less a third
# period with neither. A bare Qt window that paints a few pixels each
# second (bench/bare_ticks.cpp) runs throughout, as the floor under the
# program's figures: its X server time is in every period's, so counts in
# none.
# Usage: bench/shown_figures.sh [PROGRAM...]   (SHOWN_SECONDS=60 by default)
# Several programs (a build before and after a change, say) are measured one
# after the other in the one session, each shown in turn beside the same
# xclock.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
programs=()
for p in "${@:-$here/../build/kelvorane}"; do programs+=("$(realpath "$p")"); done
bare_ticks=$(realpath "${BARE_TICKS:-$here/../build/bench/bare_ticks}")
seconds=${SHOWN_SECONDS:-60}
source "$here/../tests/e2e/xsession.sh"
source "$here/measure.sh"

session_begin
kel_pid=
trap '[ -n "$kel_pid" ] && kill "$kel_pid" 2>/dev/null; session_end' EXIT
start_session "$work"
xserver=${session_pids[0]}

wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
per_minute() { awk -v v="$1" -v s="$seconds" -v d="${2:-1}" 'BEGIN {printf "%.1f", v / d * 60 / s}'; }

# A peer started for the rest of the session.
start_peer() {
  "$@" >"$work/$(basename "$1").log" 2>&1 &
  session_pids+=("$!")
}
# X server CPU nanoseconds over one measuring period, from 2 s on.
x_period() {
  sleep 2
  local x0
  x0=$(cpu_ns "$xserver")
  sleep "$seconds"
  echo $(($(cpu_ns "$xserver") - x0))
}

start_peer "$bare_ticks"
bare=${session_pids[-1]}
# With nothing of ours showing.
x_idle=$(x_period)
# xclock first, so that the window manager's focus on the new window does not
# dismiss ours later.
start_peer xclock -update 1
xclock=${session_pids[-1]}
x_xclock=$(x_period)

printf '%-12s %14s %12s %13s %13s\n' program "wake-ups/min" "CPU ms/min" "X ms/min" "CPU/xclock's"
row() { printf '%-12s %14.0f %12.1f %13s %13s\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
xclock_row=() bare_row=()
for i in "${!programs[@]}"; do
  mkdir -p "$work/run$i"
  (cd "$work/run$i" && exec "${programs[$i]}") >"$work/kelvorane$i.log" 2>&1 &
  kel_pid=$!
  wait_for 20 tray_icon || { echo "kelvorane $((i + 1)): no icon: $(program_windows)"; cat "$work/kelvorane$i.log"; exit 1; }
  click_icon 1
  wait_for 10 window_at_rest || { echo "kelvorane $((i + 1)): the window did not come to rest"; exit 1; }
  sleep 2
  w0=$(wakeups "$kel_pid") c0=$(cpu_ns "$kel_pid") x0=$(cpu_ns "$xserver")
  xw0=$(wakeups "$xclock") xc0=$(cpu_ns "$xclock") bw0=$(wakeups "$bare") bc0=$(cpu_ns "$bare")
  sleep "$seconds"
  w=$(($(wakeups "$kel_pid") - w0)) c=$(($(cpu_ns "$kel_pid") - c0)) x=$(($(cpu_ns "$xserver") - x0))
  xw=$(($(wakeups "$xclock") - xw0)) xc=$(($(cpu_ns "$xclock") - xc0))
  bw=$(($(wakeups "$bare") - bw0)) bc=$(($(cpu_ns "$bare") - bc0))
  window_at_rest || { echo "kelvorane $((i + 1)): the window was dismissed while measured: $(main_window)"; cat "$work/kelvorane$i.log"; exit 1; }
  row "kelvorane $((i + 1))" "$(per_minute "$w")" "$(per_minute "$c" 1e6)" "$(per_minute $((x - x_xclock)) 1e6)" "$(ratio "$c" "$xc")"
  xclock_row+=("$(row xclock "$(per_minute "$xw")" "$(per_minute "$xc" 1e6)" "$(per_minute $((x_xclock - x_idle)) 1e6)" 1.00)")
  bare_row+=("$(row "bare ticks" "$(per_minute "$bw")" "$(per_minute "$bc" 1e6)" - "$(ratio "$bc" "$xc")")")
  kill "$kel_pid"
  wait "$kel_pid" 2>/dev/null || true
  kel_pid=
done
printf '%s\n' "${xclock_row[@]}" "${bare_row[@]}"
echo "(xclock's and the bare ticker's lines: one for each program's period, in the same order; X ms: the X server's time over what it took without the program)"
