#!/usr/bin/env bash
# The Windows program as a user installs it (the portable folder), under Wine
# in a real X session with openbox and trayer: started without DISPLAY in its
# own environment, its shell notification icon docks in the tray, a left
# click brings the window to rest in the corner, the new table is 1,980
# bytes, and 12hr then Exit... from the icon's menu keeps "Hour24" = 0 in the
# registry; the icon goes. Started again it shows 12hr; 24hr chosen and the
# end of the Windows session keeps "Hour24" = 1, as SIGTERM does on Linux.
# In between a second copy runs, the first is ended from its menu, and a third
# started with --show shows the second one's window and ends.
# Usage: test_wine.sh BUILD_DIR ARTEFACT_DIR
set -euo pipefail
build=$(realpath "$1")
artefacts=$2
export KEL_WM=openbox KEL_TRAY=trayer
source "$(dirname "$0")/xsession.sh"

wine_begin wine "$build"

start_session "$work"
# One server for the whole test, set up before the program starts.
wineserver -p
wine cmd /c exit >"$work/wineboot.log" 2>&1

# The windows of a Windows program, one per line: id width height x y map-state.
wine_windows() { class_windows "$1" "$1"; }
# The shell's icons are windows of Wine's explorer, docked in trayer's panel.
wine_icon() {
  wine_windows explorer.exe | awk -v top=$((screen_h - 24)) \
    '$6 == "IsViewable" && $2 > 1 && $2 <= 64 && $3 <= 64 && $5 >= top {print $1, $4, $5, $2, $3; f=1} END {exit !f}'
}
icon_gone() { ! wine_icon; }
wine_main_window() {
  wine_windows kelvorane.exe | awk '$2 == 265 && $3 == 361 {print $1, $4, $5, $6; f=1} END {exit !f}'
}
at_rest() { [ "$(wine_main_window | awk '{print $2, $3, $4}')" = "$rest_x $rest_y IsViewable" ]; }
menu_open() { wine_windows kelvorane.exe | awk '$6 == "IsViewable" && $2 > 64 && $2 < 265 {f=1} END {exit !f}'; }
# The middle of the menu's last item, "Exit...". (Under Wine the keyboard
# stays with the X window that has the focus, and a menu is none.)
exit_item() { wine_windows kelvorane.exe | awk '$6 == "IsViewable" && $2 > 64 && $2 < 265 {print int($4 + $2 / 2), $5 + $3 - 12; exit}'; }
confirm_open() { xdotool search --onlyvisible --name '^Confirm$'; }
program_gone() { ! kill -0 "$kel_pid" 2>/dev/null; }
click_wine_icon() {
  local id x y w h
  read -r id x y w h < <(wine_icon)
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
# The 12/24 choice as the program reads it: the user's key, else the machine's.
hour24() {
  local root
  for root in HKCU HKLM; do
    wine reg query "$root\\Software\\Quobble\\Kelvorane" /v Hour24 2>/dev/null | tr -d '\r' |
      awk '/Hour24/ {print $3; f=1} END {exit !f}' &&
      return 0
  done
  return 1
}
radios() { radio_pixels "$1"; }

step "started without DISPLAY: the icon docks, the table is made"
[ -z "$(hour24)" ] || fail "the registry already holds a choice"
(cd "$work/run" && exec wine cmd /c "set DISPLAY=&& kelvorane.exe") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 60 wine_icon || fail "icon not docked in the tray"
table_made() { [ "$(stat -c %s "$work/run/Kelvorane.tab" 2>/dev/null)" = 1980 ]; }
wait_for 10 table_made || fail "table file missing or not 1,980 bytes"

step "left click: the window comes to rest at $rest_x,$rest_y"
click_wine_icon 1
wait_for 10 at_rest || fail "window not at rest at $rest_x $rest_y: $(wine_main_window)"
wait_for 10 radios_settled "$work/painted.png" || fail "the window never settled"
window_shot "$artefacts/wine-window.png" 265 361 0 0

step "12hr, then Exit... from the icon's menu"
radios "$work/radio24.png"
at $((204 + 8)) $((116 + 8)) click 1
radios_changed() { radios "$work/radio-now.png" && [ "$(compare -metric AE "$work/radio24.png" "$work/radio-now.png" null: 2>&1)" != 0 ]; }
wait_for 5 radios_changed || fail "12hr did not get checked"
click_wine_icon 3
wait_for 10 menu_open || fail "menu did not open"
read -r ex ey < <(exit_item)
xdotool mousemove "$ex" "$ey" click 1
wait_for 10 confirm_open || fail "no exit question"
xdotool key Return
wait_for 20 program_gone || fail "program did not end"
wait "$kel_pid" || fail "exit status $?"
kel_pid=
wait_for 10 icon_gone || fail "icon left in the tray"
[ "$(hour24)" = 0x0 ] || fail "Hour24 is '$(hour24)', not 0"

step "started again it reads 12hr; 24hr, then the end of the Windows session"
(cd "$work/run" && exec wine cmd /c "set DISPLAY=&& kelvorane.exe") >>"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 60 wine_icon || fail "icon not docked after a new start"

step "a second copy, then Exit... in the first one's menu: --show brings the second one's window to rest"
(cd "$work/run" && exec wine cmd /c "set DISPLAY=&& kelvorane.exe") >>"$work/second.log" 2>&1 &
second_pid=$!
two_icons() { [ "$(wine_icon | wc -l)" = 2 ]; }
wait_for 60 two_icons || fail "the second copy's icon did not dock: $(wine_icon)"
# The first copy's icon went up first: its window has the lower id.
read -r id x y w h < <(wine_icon | while read -r id rest; do echo "$((id)) $rest"; done | sort -n | head -1)
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
wait_for 10 menu_open || fail "menu did not open"
read -r ex ey < <(exit_item)
xdotool mousemove "$ex" "$ey" click 1
wait_for 10 confirm_open || fail "no exit question"
xdotool key Return
wait_for 20 program_gone || fail "the first copy did not end (or the second one's menu opened)"
wait "$kel_pid" || fail "exit status $?"
kel_pid=$second_pid
one_icon() { [ "$(wine_icon | wc -l)" = 1 ]; }
wait_for 10 one_icon || fail "not one icon once the first copy ended: $(wine_icon)"
(cd "$work/run" && exec wine cmd /c "set DISPLAY=&& kelvorane.exe --show") >"$work/show.log" 2>&1 &
shower=$!
wait_for 20 at_rest || fail "--show did not bring the window to rest: $(wine_main_window); $(cat "$work/show.log")"
shower_gone() { ! pgrep -f 'kelvorane.exe --show' >/dev/null; }
wait_for 20 shower_gone || fail "the copy started with --show did not end"
wait "$shower" || fail "--show exit status $?"
[ "$(wine_icon | wc -l)" = 1 ] || fail "not one icon in the tray: $(wine_icon)"
click_wine_icon 1
wait_for 10 at_rest || fail "window not at rest at $rest_x $rest_y: $(wine_main_window)"
wait_for 10 radios_settled "$work/painted.png" || fail "the window never settled"
radios "$work/radio-start.png"
[ "$(compare -metric AE "$work/radio24.png" "$work/radio-start.png" null: 2>&1)" != 0 ] || fail "24hr checked at start, not the 12hr kept"
at $((204 + 8)) $((100 + 8)) click 1
radios_back() { radios "$work/radio-now.png" && [ "$(compare -metric AE "$work/radio-start.png" "$work/radio-now.png" null: 2>&1)" != 0 ]; }
wait_for 5 radios_back || fail "24hr did not get checked"
wine wineboot --end-session >"$work/endsession.log" 2>&1 || true
wait_for 20 program_gone || fail "program did not end with the session"
kel_pid=
[ "$(hour24)" = 0x1 ] || fail "Hour24 is '$(hour24)' after the session's end, not 1"

echo "1 passed, 0 failed"
