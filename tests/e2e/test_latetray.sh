#!/usr/bin/env bash
# The real program started before any notification area: a StatusNotifier
# host that starts 3 s later gets the item (and again after it restarts); with
# no area at all the program says on standard error after 10 s that it waits
# and tells the user after 30 s; an XEmbed tray that starts then still gets
# the icon. The icon also moves from one kind of area to the other when the
# one it is on goes.
# Usage: test_latetray.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
e2e_begin latetray "$@"

start_program() {
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
  kel_pid=$!
}
menu_exported() { [ "$(sni_item labels | tr '\n' '|')" = "Kelvorane|Readme.txt|About...|Exit...|" ]; }

step "a StatusNotifier host that starts 3 s after the program gets the item"
KEL_TRAY=none start_session "$work"
start_program
sleep 3  # the host comes later: the program runs without one meanwhile
start_sni_tray "$work"
wait_for 10 item_registered || fail "no item registered after the host started"
wait_for 5 menu_exported || fail "the menu is not exported"

step "and again after the host restarts"
kill "$sni_tray_pid"
watcher_gone() { ! sni_watcher_up; }
wait_for 10 watcher_gone || fail "the host did not go"
start_sni_tray "$work"
wait_for 10 item_registered || fail "no item registered after the host restarted"
end_program
stop_session

step "no notification area: a line after 10 s, a message after 30 s, the icon once a tray starts"
KEL_TRAY=none start_session "$work"
start_program
waiting_said() { grep -q "kelvorane: no notification area yet; the icon appears when one starts" "$work/kelvorane.log"; }
wait_for 15 waiting_said || fail "nothing said on standard error"
message_box() { xdotool search --onlyvisible --name '^Kelvorane$'; }
wait_for 30 message_box || fail "no message after 30 s"
start_trayer "$work"
wait_for 10 tray_icon || fail "the icon did not come when the tray started"
xdotool windowactivate --sync "$(message_box | head -1)" 2>/dev/null || true
xdotool key Return
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Kelvorane\$"' || fail "the message stayed"
[ "$(grep -c "no notification area yet" "$work/kelvorane.log")" = 1 ] || fail "said more than once"
end_program

step "the XEmbed tray goes and a StatusNotifier host starts: the item moves there"
KEL_TRAY=trayer start_session "$work"
trayer_pid=$started_pid
start_program
wait_for 10 tray_icon || fail "the icon did not come to the tray"
kill "$trayer_pid"
no_icon() { ! tray_icon; }
wait_for 5 no_icon || fail "the icon stayed on screen after the tray went: $(program_windows)"
start_sni_tray "$work"
wait_for 10 item_registered || fail "no item registered after the XEmbed tray went"
sni_item activate 1000 750
wait_for 5 window_at_rest || fail "a primary click did not slide the window in: $(main_window)"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "the host goes and an XEmbed tray starts: the icon is back in the tray, and works"
kill "$sni_tray_pid"
wait_for 10 watcher_gone || fail "the host did not go"
start_trayer "$work"
wait_for 10 tray_icon || fail "the icon did not come back to the tray"
[ -z "$(sni_items 2>/dev/null)" ] || fail "an item is still registered"
sleep 0.5
click_icon 1
wait_for 5 window_at_rest || fail "a click on the icon did not slide the window in: $(main_window)"
end_program
stop_session

echo "1 passed, 0 failed"
