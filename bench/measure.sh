# Shared by the measuring scripts: clocks, memory and CPU of a process, polling.

now() { date +%s.%N; }
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (b - a) * 1000}'; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
anon_kb() { awk '/^Anonymous:/ {print $2}' "/proc/$1/smaps_rollup"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
poll_until() { until "$@" >/dev/null 2>&1; do sleep 0.005; done; }
# CPU time of all of a process's threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
# The process's connections to the X server: its sockets whose other end is
# one the X server accepted.
x_connections() {
  ss -xpn 2>/dev/null | awk -v who="pid=$1," '
    $5 ~ /X11-unix/ {client[$8] = 1}
    index($0, who) {ours[$6] = 1}
    END {n = 0; for (i in ours) if (i in client) n++; print n}'
}
# The two counts of bench/loop_passes.cpp in FILE: all passes, nested ones.
loop_passes() { od -An -t u8 -N16 "$1" | awk '{print $1, $2}'; }
