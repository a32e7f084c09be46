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

# start_timed NAME CLASS COMMAND...: starts the program and sets last_ms to the
# milliseconds until a window of its class was first viewable (for Kelvorane
# at start that is the icon in the tray, its window being hidden), as the X
# server tells bench/first_window; the program keeps running.
first_window=$(dirname "$program")/bench/first_window
[ -x "$first_window" ] || first_window=$here/../build/bench/first_window
start_timed() {
  local name=$1 class=$2 took
  shift 2
  took=$(cd "$work/run" && "$first_window" "$class" "$@" 2>>"$work/$name.log") || { echo "$name did not start" >&2; exit 1; }
  read -r last_ms pid[$name] <<<"$took"
}

# GNOME Clocks with London added, settings kept in a key file of its own.
export GSETTINGS_BACKEND=keyfile
gsettings set org.gnome.clocks world-clocks \
  "[{'location': <(uint32 2, <('London', 'EGWU', true, [(0.89971722940307675, -0.007272211034407213)], [(0.89884456477707964, -0.0020362232784242244)])>)>}]"

# Start-up: the median of several cold-to-ready starts of each, one at a
# time; Kelvorane's and xclock's take turns, so that what else the machine
# does weighs on both alike.
declare -A times
start_one() {  # NAME LAST: one start; the program is ended again unless LAST
  local class cmd
  case $1 in
    kelvorane) class=kelvorane cmd=("$program") ;;
    other) class=kelvorane cmd=("$other") ;;
    bare_tray) class=bare_tray cmd=("$bare") ;;
    xclock) class=XClock cmd=(xclock) ;;
    gnome-clocks) class=org.gnome.clocks cmd=(gnome-clocks) ;;
  esac
  start_timed "$1" "$class" "${cmd[@]}"
  times[$1]+="$last_ms "
  if [ "$2" = no ]; then
    kill "${pid[$1]}"
    # Not a child of this shell: gone once its /proc entry is.
    while [ -e "/proc/${pid[$1]}" ] && ! awk '{exit $3 != "Z"}' "/proc/${pid[$1]}/stat" 2>/dev/null; do sleep 0.05; done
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
pid[gnome-clocks]=$(pgrep -n -x gnome-clocks)
for name in "${starters[@]}" gnome-clocks; do
  start[$name]=$(printf '%s\n' ${times[$name]} | median)
  echo "start-up of $name, ms: ${times[$name]}" >&2
done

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
