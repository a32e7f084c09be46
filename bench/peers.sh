#!/usr/bin/env bash
# Kelvorane beside the world clocks users would pick instead, in one X session
# and one run: GNOME Clocks with a world clock added, and xclock. Prints the
# start-up time to the first window or icon, resident memory at rest and CPU
# time over a minute at rest, side by side, with ratios.
# Usage: bench/peers.sh [PROGRAM]   (REST_SECONDS=60 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/kelvorane}")
other=${2:+$(realpath "$2")}
bare=$(dirname "$program")/bench/bare_tray
[ -x "$bare" ] || bare=$here/../build/bench/bare_tray
rest=${REST_SECONDS:-60}
source "$here/../tests/e2e/xsession.sh"
source "$here/measure.sh"

session_begin
trap session_end EXIT
start_session "$work"
mkdir -p "$work/run"


declare -A start rss pss anon cpu pid
runs=${STARTS:-7}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# start_timed NAME READY-COMMAND COMMAND...: starts the program, waits until it
# is ready, and sets last_ms to the milliseconds taken; the program keeps running.
start_timed() {
  local name=$1 ready=$2 t0
  shift 2
  t0=$(now)
  (cd "$work/run" && exec "$@") >>"$work/$name.log" 2>&1 &
  pid[$name]=$!
  poll_until $ready
  last_ms=$(ms_between "$t0" "$(now)")
}

# The same cheap test for each: a viewable window of the program's class (for
# Kelvorane at start that is the icon in the tray, its window being hidden).
kel_ready() { xdotool search --onlyvisible --classname kelvorane; }
bare_ready() { xdotool search --onlyvisible --classname bare_tray; }
xclock_ready() { xdotool search --onlyvisible --class XClock; }
clocks_ready() { xdotool search --onlyvisible --class org.gnome.clocks; }

# GNOME Clocks with London added, settings kept in a key file of its own.
export GSETTINGS_BACKEND=keyfile
gsettings set org.gnome.clocks world-clocks \
  "[{'location': <(uint32 2, <('London', 'EGWU', true, [(0.89971722940307675, -0.007272211034407213)], [(0.89884456477707964, -0.0020362232784242244)])>)>}]"

# Start-up: the median of several cold-to-ready starts of each, one at a
# time; Kelvorane's and xclock's take turns, so that what else the machine
# does weighs on both alike.
declare -A times
start_one() {  # NAME LAST: one start; the program is ended again unless LAST
  local ready cmd
  case $1 in
    kelvorane) ready=kel_ready cmd=("$program") ;;
    other) ready=kel_ready cmd=("$other") ;;
    bare_tray) ready=bare_ready cmd=("$bare") ;;
    xclock) ready=xclock_ready cmd=(xclock) ;;
    gnome-clocks) ready=clocks_ready cmd=(gnome-clocks) ;;
  esac
  start_timed "$1" "$ready" "${cmd[@]}"
  times[$1]+="$last_ms "
  if [ "$2" = no ]; then
    kill "${pid[$1]}"
    wait "${pid[$1]}" 2>/dev/null || true
    sleep 0.3
  fi
}
starters=(kelvorane)
[ -n "$other" ] && starters+=(other)
starters+=(xclock)
[ -x "$bare" ] && starters+=(bare_tray)
for ((i = 1; i < runs; i++)); do
  for name in "${starters[@]}"; do start_one "$name" no; done
done
# The last start of each of the two is kept running (the other build's icon
# would look like Kelvorane's: it has no last start).
for name in kelvorane xclock; do start_one "$name" yes; done
for i in 1 2 3; do start_one gnome-clocks "$([ "$i" = 3 ] && echo yes || echo no)"; done
for name in "${starters[@]}" gnome-clocks; do
  start[$name]=$(printf '%s\n' ${times[$name]} | median)
  echo "start-up of $name, ms: ${times[$name]}" >&2
done
pid[gnome-clocks]=$(pgrep -n -x gnome-clocks)

sleep 5  # all three at rest
declare -A t_before
for n in kelvorane xclock gnome-clocks; do
  rss[$n]=$(rss_kb "${pid[$n]}")
  pss[$n]=$(pss_kb "${pid[$n]}")
  anon[$n]=$(anon_kb "${pid[$n]}")
  t_before[$n]=$(cpu_ticks "${pid[$n]}")
done
sleep "$rest"
hz=$(getconf CLK_TCK)
for n in kelvorane xclock gnome-clocks; do
  cpu[$n]=$(awk -v d=$(($(cpu_ticks "${pid[$n]}") - t_before[$n])) -v hz="$hz" 'BEGIN {printf "%.2f", d * 1000 / hz}')
done

printf '%-14s %12s %12s %12s %12s %16s\n' program "start ms" "RSS kB" "PSS kB" "anon kB" "CPU ms/${rest}s"
for n in kelvorane xclock gnome-clocks; do
  printf '%-14s %12s %12s %12s %12s %16s\n' "$n" "${start[$n]}" "${rss[$n]}" "${pss[$n]}" "${anon[$n]}" "${cpu[$n]}"
done
echo "(at rest Kelvorane is hidden, only its icon shows; CPU is user and system time, counted in ticks of $((1000 / hz)) ms)"
awk -v gr="${rss[gnome-clocks]}" -v kr="${rss[kelvorane]}" -v gp="${pss[gnome-clocks]}" -v kp="${pss[kelvorane]}" \
  -v ks="${start[kelvorane]}" -v xs="${start[xclock]}" 'BEGIN {
    printf "memory, GNOME Clocks / Kelvorane:  RSS %.1f x, PSS %.1f x   (aim: at least 7)\n", gr / kr, gp / kp
    printf "start-up, Kelvorane icon / xclock window:  %.2f   (aim: at most 0.8)\n", ks / xs
  }'
for name in bare_tray other; do
  [ -n "${start[$name]:-}" ] || continue
  awk -v n="$name" -v s="${start[$name]}" -v xs="${start[xclock]}" -v ks="${start[kelvorane]}" 'BEGIN {
    printf "start-up, %s / xclock:  %.2f   (%s ms; Kelvorane / it: %.2f)\n", (n == "other" ? "the other build" : "a bare Qt tray"), s / xs, s, ks / s
  }'
done
