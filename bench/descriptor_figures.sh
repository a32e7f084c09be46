#!/usr/bin/env bash
# The program's open file descriptors while everything around it keeps
# changing: the XEmbed tray restarted every 2 s, a StatusNotifier watcher
# coming and going every second, openbox replaced every 10 s, and the window
# shown and hidden every 3 s. Prints the count once a minute, and what kinds
# of descriptor came or went.
# Usage: bench/descriptor_figures.sh [PROGRAM]   (MINUTES=10 by default)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/kelvorane}")
minutes=${MINUTES:-10}
source "$here/../tests/e2e/xsession.sh"

session_begin
trap session_end EXIT
start_session "$work" >/dev/null
mkdir -p "$work/run"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
pid=$!
wait_for 15 tray_icon || { echo "no icon"; exit 1; }
kinds() { ls -l "/proc/$pid/fd" | awk 'NR > 1 {sub(/[0-9]+]$/, "", $NF); print $NF}' | sort | uniq -c; }
count() { ls "/proc/$pid/fd" | wc -l; }
kinds >"$work/kinds0"
echo "at start: $(count) descriptors"

for p in $(pgrep -x trayer); do ours "$p" && kill "$p"; done
tray= watcher= tick=0 minute=1
start=$SECONDS end=$((SECONDS + minutes * 60))
while [ $SECONDS -lt $end ]; do
  if ((tick % 4 == 0)); then
    [ -n "$tray" ] && kill "$tray" 2>/dev/null
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 --SetDockType true >/dev/null 2>&1 &
    tray=$!
  fi
  if ((tick % 2 == 0)); then
    if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null; watcher=; else status-notifier-watcher >/dev/null 2>&1 & watcher=$!; fi
  fi
  ((tick % 20 == 0)) && { openbox --replace --sm-disable >/dev/null 2>&1 & }
  if ((tick % 6 == 3)); then
    click_icon 1 >/dev/null 2>&1
    sleep 0.4
    xdotool key Escape
  fi
  sleep 0.5
  tick=$((tick + 1))
  if ((SECONDS - start >= minute * 60)); then
    echo "after $minute min: $(count) descriptors"
    minute=$((minute + 1))
  fi
done
echo "came or went:"
{ diff "$work/kinds0" <(kinds) || true; } | grep '^[<>]' || echo "  nothing"
