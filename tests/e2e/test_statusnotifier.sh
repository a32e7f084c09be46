#!/usr/bin/env bash
# The real program under a StatusNotifier-only notification area (a standalone
# host with its own watcher): the item is registered with its tip, its menu is
# exported so that the host can show it, a chosen item and a primary click act
# as on an XEmbed tray, and the item goes when the program ends.
# Usage: test_statusnotifier.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
e2e_begin statusnotifier "$@"

KEL_TRAY=${KEL_TRAY:-sni} start_session "$work"
mkdir -p "$work/run"

step "the item is registered, with its tip and its menu"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 item_registered || fail "no item registered with the watcher"
props=$(sni_item props)
[ "$(sed -n 1p <<<"$props")" = Kelvorane ] || fail "title: $props"
[ "$(sed -n 2p <<<"$props")" = Kelvorane ] || fail "tip: $props"
[ "$(sed -n 3p <<<"$props")" != /NO_DBUSMENU ] || fail "no menu exported"
# The tip's text: the default cities, each with its time and hours from here.
tiptext=$(sni_item tiptext)
for city in Sydney Rome London "New York"; do
  grep -qE "^$city  [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}  ([+-][0-9]+ h|same time)" <<<"$tiptext" || fail "tip text: $tiptext"
done
[ "$(sni_item labels | tr '\n' '|')" = "Kelvorane|Readme.txt|About...|Exit...|" ] || fail "menu reads: $(sni_item labels | tr '\n' '|')"
# Where the host drew the icon, for the real clicks below.
wait_for 10 sni_icon_drawn || fail "the host did not draw the icon at $(sni_icon_place)"
read -r icon_x icon_y < <(sni_icon_place)

step "a primary click slides the window in, above others and off the taskbar; Esc hides it"
activate_item_to_rest
window_states_right
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "a click on another program hides it"
start_other_program
sleep 0.5
activate_item_to_rest
click_other_program

step "activating another program by the keyboard hides it too"
sleep 0.5  # see activate_other_program
activate_item_to_rest
activate_other_program

step "choosing About... from the exported menu opens the about box"
sni_item click "About..."
about_box_works "no about box"

step "a real click on the host's icon: the right button opens the host's menu, About... from it works; the left one slides the window in"
before=$(viewable_windows)
xdotool mousemove "$icon_x" "$icon_y" click 3
host_menu_open() { [ -n "$(comm -13 <(echo "$before") <(viewable_windows))" ]; }
wait_for 5 host_menu_open || fail "no menu came up on a right click on the host's icon"
sleep 0.2  # the menu takes the keyboard once it is drawn
xdotool key Down Down Down Return
about_box_works "no about box from the host's menu"
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 5 window_at_rest || fail "a click on the host's icon did not slide the window in: $(main_window)"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "a host that draws no menu asks for it at a place: it opens there, and About... works from it"
sni_item menu 300 200
menu_there() { program_windows | awk '$4 == 300 && $5 == 200 && $6 == "IsViewable" {found=1} END {exit !found}'; }
wait_for 5 menu_there || fail "no menu at 300,200: $(program_windows)"
xdotool key Up Up Return
about_box_works "no about box from the menu"

step "SIGTERM ends it and the item goes"
end_program
unregistered() { [ -z "$(sni_items)" ]; }
wait_for 5 unregistered || fail "item left registered"

echo "1 passed, 0 failed"
