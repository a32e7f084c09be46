#!/usr/bin/env bash
# The real program in a real X session: the icon in the tray, the window at
# its corner, dismissal, the menu, exit, and the 12/24 choice across starts.
# Usage: test_desktop.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
artefacts=$2
source "$here/xsession.sh"

work=$(mktemp -d)
kel_pid=
cleanup() {
  [ -n "$kel_pid" ] && kill "$kel_pid" 2>/dev/null
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  program_windows || true
  cat "$work/kelvorane.log" 2>/dev/null || true
  exit 1
}
step() { echo "== $*"; }

start_session "$work"
mkdir -p "$work/home" "$work/run" "$artefacts"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
settings="$XDG_CONFIG_HOME/Quobble/Kelvorane.reg"

start_program() {
  (cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
  kel_pid=$!
}
program_running() { kill -0 "$kel_pid" 2>/dev/null; }
program_gone() { ! program_running; }
icon_gone() { ! tray_icon; }
menu_open() { program_windows | awk '$6 == "IsViewable" && $2 > 64 && $2 < 265 {f=1} END {exit !f}'; }
menu_closed() { ! menu_open; }
confirm_open() { xdotool search --onlyvisible --name '^Confirm$'; }
# The two radio indicators, as pixels.
radio_pixels() { xwd -root -silent | convert xwd:- -crop 12x30+957+492 +repage "$1"; }
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
show_window() {
  click_icon 1
  wait_for 5 main_window_viewable || fail "window did not show"
  sleep 0.3  # let it paint
}

step "start in an empty directory: only the icon"
start_program
wait_for 15 tray_icon || fail "icon not embedded in the tray"
[ "$(stat -c %s "$work/run/Kelvorane.tab")" = 1980 ] || fail "table file missing or wrong size"
grep -q '^"Hour24"=dword:00000001$' "$settings" || fail "settings file not created"
grep -q '^"Version"="1.2"$' "$settings" || fail "settings file has no version"
main_window_hidden || fail "window visible at start"

step "left click: the window rises to its corner, above others, off the taskbar"
show_window
read -r id x y state < <(main_window)
[ "$x $y" = "751 391" ] || fail "window rests at $x $y"
states=$(xprop -id "$id" _NET_WM_STATE)
for s in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
  grep -q "$s" <<<"$states" || fail "missing $s in $states"
done
xwd -root -silent | convert xwd:- -crop 265x361+751+391 +repage "$artefacts/kelvorane-window.png"
radio_pixels "$work/radio24.png"

step "Esc hides it, the icon stays"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
tray_icon >/dev/null || fail "icon gone"

step "a click on another program hides it"
xlogo -geometry 200x200+100+100 >/dev/null 2>&1 &
session_pids+=($!)
wait_for 5 xdotool search --onlyvisible --class xlogo || fail "xlogo did not start"
show_window
xdotool mousemove 200 200 click 1
wait_for 5 main_window_hidden || fail "deactivation did not hide the window"

step "right click opens the menu"
click_icon 3
wait_for 5 menu_open || fail "menu did not open"
xdotool key Escape
wait_for 5 menu_closed || fail "menu did not close"

step "choose 12hr, then Exit... and Enter"
show_window
xdotool mousemove $((751 + 204 + 8)) $((391 + 116 + 8)) click 1
sleep 0.3
radio_pixels "$work/radio12.png"
same_pixels "$work/radio24.png" "$work/radio12.png" && fail "12hr did not get checked"
click_icon 3
wait_for 5 menu_open || fail "menu did not open"
xdotool key Up Return
wait_for 5 confirm_open || fail "no exit question"
xdotool key Return
wait_for 10 program_gone || fail "program did not end"
wait "$kel_pid" || fail "exit status $?"
kel_pid=
icon_gone || fail "icon left in the tray"
grep -q '^"Hour24"=dword:00000000$' "$settings" || fail "12hr not saved"

step "the next start shows 12hr; SIGTERM ends it cleanly"
start_program
wait_for 15 tray_icon || fail "icon not embedded"
show_window
radio_pixels "$work/radio12-again.png"
same_pixels "$work/radio12.png" "$work/radio12-again.png" || fail "12hr not restored"
kill -TERM "$kel_pid"
wait_for 10 program_gone || fail "SIGTERM did not end the program"
wait "$kel_pid" || fail "exit status $? after SIGTERM"
kel_pid=
wait_for 5 icon_gone || fail "icon left in the tray after SIGTERM"
grep -q '^"Hour24"=dword:00000000$' "$settings" || fail "choice lost"

echo "1 passed, 0 failed"
