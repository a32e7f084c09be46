#!/usr/bin/env bash
# The real program in a real X session when things go wrong around it: a
# table file that cannot be read at start-up, a second signal while a shutdown
# error box is open, an X server that dies under it, and another program on
# the session bus calling the item's menu as no host would.
# Usage: test_hostile.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"

e2e_begin hostile "$@"
passed=0

start_session "$work"
mkdir -p "$work/run"
settings="$XDG_CONFIG_HOME/Quobble/Kelvorane.reg"
table="$work/run/Kelvorane.tab"

# start_program [PREFIX...]: the program in the run directory, behind PREFIX
# (strace, say); kel_pid is the program itself.
start_program() {
  (cd "$work/run" && exec "$@" "$program") >"$work/kelvorane.log" 2>&1 &
  launcher=$!
  if [ $# -eq 0 ]; then
    kel_pid=$launcher
  else
    wait_for 10 pgrep -P "$launcher" -x kelvorane || fail "program did not start under $1"
    kel_pid=$(pgrep -P "$launcher" -x kelvorane)
  fi
  wait_for 15 tray_icon || fail "icon not embedded"
}
program_gone() { ! kill -0 "$kel_pid" 2>/dev/null; }
reported() { grep -qF "kelvorane: $1" "$work/kelvorane.log"; }
end_program() {
  kill -TERM "$kel_pid"
  wait_for 10 program_gone || fail "SIGTERM did not end the program"
  wait "$launcher" 2>/dev/null || true
  kel_pid= launcher=
}
# Right after a box closed, the window manager may still be moving the focus;
# a click in that moment can be lost, so a second one follows if needed.
show_window() {
  click_icon 1
  if ! wait_for 3 main_window_viewable; then
    click_icon 1
    wait_for 5 main_window_viewable || fail "window did not show"
  fi
  wait_for 5 window_at_rest || fail "window did not come to rest in its corner"
}
# Presses Enter in the program's message box (visible, titled "Kelvorane",
# not the main window).
box_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Kelvorane$' 2>/dev/null); do
    [ "$(xwininfo -id "$id" | awk '/Width:/ {print $NF}')" != 265 ] && { echo "$id"; return 0; }
  done
  return 1
}
answer_box() {
  wait_for 10 box_window || fail "no message box"
  local id
  id=$(box_window)
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  xdotool key Return
  wait_for 5 sh -c '! xwininfo -id '"$id"' | grep -q IsViewable' || fail "the box stayed"
  # The window manager gives the focus to another window once the box has gone.
  wait_for 5 sh -c '[ "$(xdotool getwindowfocus 2>/dev/null)" != '"$id"' ]' || fail "the focus stayed with the box gone"
}
# 12hr checked: its indicator is drawn checked, so the click has been handled.
choose_12hr() {
  wait_for 5 radios_settled "$work/radio24.png" || fail "the window never settled"
  at $((204 + 8)) $((116 + 8)) click 1
  wait_for 5 radios_differ "$work/radio24.png" || fail "12hr did not get checked"
}

step "first start makes the table"
start_program
wait_for 10 test -s "$table" || fail "no table"
end_program

step "a table the start-up could not read is not saved over by an edit"
before=$(md5sum <"$table")
start_program strace -o /dev/null -P Kelvorane.tab -P "$table" -e trace=openat -e inject=openat:error=EIO:when=1
wait_for 10 reported "I/O error 5" || fail "the failed read was not reported"
answer_box
show_window
row2=$((142 + 17 + 16 + 8))
at 60 "$row2" click --repeat 2 --delay 80 1
wait_for 5 editor_shown || fail "a double-click on a row did not open the editor"
at 60 $((88 + 66)) click 1
xdotool key ctrl+a && xdotool type --delay 20 "Oslo"
at 144 $((88 + 220)) click 1  # OK
wait_for 5 reported "The change was not saved: Kelvorane.tab in $work/run could not be read at start-up (I/O error 5)" ||
  fail "the refused save was not reported"
[ "$(md5sum <"$table")" = "$before" ] || fail "the unread table was replaced"
answer_box
end_program
passed=$((passed + 1))

step "a second SIGTERM ends a shutdown error box at once"
start_program
show_window
choose_12hr
chmod 444 "$settings"
kill -TERM "$kel_pid"
wait_for 10 reported "Failed to set data for 'Hour24'" || fail "the failed save at exit was not reported"
wait_for 5 box_window || fail "the program ended without showing the box"
kill -TERM "$kel_pid"
wait_for 3 program_gone || fail "the second SIGTERM did not end the program"
status=0
wait "$launcher" || status=$?
kel_pid= launcher=
[ "$status" = 143 ] || fail "exit status $status after the second SIGTERM"
grep -q '^"Hour24"=dword:00000001$' "$settings" || fail "the read-only settings file changed"
chmod 644 "$settings"
passed=$((passed + 1))

step "the 12/24 choice is kept when the X server dies"
start_program
show_window
choose_12hr
xvfb_pid=${session_pids[0]}
kill -KILL "$xvfb_pid"
wait_for 10 program_gone || fail "the program outlived its display"
wait "$launcher" 2>/dev/null || true
kel_pid= launcher=
grep -q '^"Hour24"=dword:00000000$' "$settings" || fail "12hr lost with the display"
passed=$((passed + 1))

stop_session

KEL_TRAY=sni start_session "$work"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$! launcher=$!
wait_for 15 item_registered || fail "no item registered with the watcher"
# What follows talks to the item itself: these are the program's answers, not
# the host's, which may be away for a moment.
KEL_SNI_ITEM=$(sni_items | sed -n 1p)
export KEL_SNI_ITEM
about_count() { xdotool search --onlyvisible --name '^About\.\.\.$' 2>/dev/null | wc -l; }
confirm_boxes() { xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null; }

step "one EventGroup of 500 clicks on About... opens one box, and nothing after it"
sni_item clicks "About..." 500
wait_for 5 about_open || fail "no about box"
sleep 1  # no second box comes meanwhile
[ "$(about_count)" = 1 ] || fail "$(about_count) about boxes"
about_box_works "the about box went"
sleep 1  # nor one after it
[ "$(about_count)" = 0 ] || fail "another about box came after the first"
passed=$((passed + 1))

step "Exit... chosen twice: one Confirm box, and No keeps the program"
sni_item click "Exit..."
sni_item click "Exit..."
wait_for 5 confirm_boxes || fail "no Confirm box"
sleep 1  # no second box comes meanwhile
[ "$(confirm_boxes | wc -l)" = 1 ] || fail "$(confirm_boxes | wc -l) Confirm boxes"
xdotool windowactivate --sync "$(confirm_boxes | head -1)" 2>/dev/null || true
xdotool key Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Confirm\$"' || fail "the Confirm box stayed"
sleep 1  # the program stays, and no second box comes
kill -0 "$kel_pid" 2>/dev/null || fail "No ended the program"
[ -z "$(confirm_boxes)" ] || fail "a second Confirm box came"
passed=$((passed + 1))

step "GetProperty of an unknown entry or property is answered at once with an error"
for case in "1 label|Kelvorane" "99 label|org.freedesktop.DBus.Error.InvalidArgs" \
  "1 no-such-property|org.freedesktop.DBus.Error.InvalidArgs"; do
  answer=$(timeout 3 /usr/bin/python3 "$here/sni_item.py" get ${case%%|*}) || fail "GetProperty ${case%%|*} was not answered"
  [ "$answer" = "${case##*|}" ] || fail "GetProperty ${case%%|*}: $answer"
done
passed=$((passed + 1))

step "a menu asked for anywhere, INT_MIN and INT_MAX included, opens on the screen"
menu_on_screen() {
  program_windows | awk -v sw="$screen_w" -v sh="$screen_h" '$6 == "IsViewable" && $2 > 64 && $2 < 265 &&
    $4 >= 0 && $5 >= 0 && $4 + $2 <= sw && $5 + $3 <= sh {f=1} END {exit !f}'
}
menu_gone() { ! program_windows | awk '$6 == "IsViewable" && $2 > 64 && $2 < 265 {f=1} END {exit !f}'; }
for place in "-2147483648 2147483647" "2147483647 -2147483648" "-5000 300" "5000 5000"; do
  sni_item menu $place
  wait_for 5 menu_on_screen || fail "no menu on the screen for $place: $(program_windows)"
  xdotool key Escape
  wait_for 5 menu_gone || fail "the menu stayed"
done
passed=$((passed + 1))
end_program
stop_session
unset KEL_SNI_ITEM

step "trays, watchers and window managers that keep changing take no descriptors away for good"
start_session "$work"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$! launcher=$!
wait_for 15 tray_icon || fail "icon not embedded"
show_and_hide() {
  click_icon 1
  wait_for 5 window_at_rest || return 1
  xdotool key Escape
  wait_for 5 main_window_hidden
}
show_and_hide || fail "the window did not show"
descriptors() { ls "/proc/$kel_pid/fd" | wc -l; }
before=$(descriptors)
for p in $(pgrep -x trayer); do ours "$p" && kill "$p"; done
tray= watcher=
# Ticks of half a second: the pace at which the desktop changes around it.
for tick in $(seq 0 39); do
  if ((tick % 4 == 0)); then
    [ -n "$tray" ] && kill "$tray"
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 --SetDockType true >/dev/null 2>&1 &
    tray=$!
  fi
  if ((tick % 2 == 0)); then
    if [ -n "$watcher" ]; then kill "$watcher"; watcher=; else status-notifier-watcher >/dev/null 2>&1 & watcher=$!; fi
  fi
  ((tick % 20 == 10)) && { openbox --replace --sm-disable >/dev/null 2>&1 & }
  ((tick % 6 == 3)) && { try_click_icon 1 || true; sleep 0.4; xdotool key Escape; }
  sleep 0.5
done
[ -n "$watcher" ] && kill "$watcher"
wait_for 10 tray_icon || fail "the icon did not come back"
show_and_hide || fail "the window did not show after the changes"
# What the changes opened is closed as their ends reach the program.
descriptors_back() { [ "$(descriptors)" -le "$before" ]; }
wait_for 5 descriptors_back || fail "descriptors grew from $before to $(descriptors): $(ls -l /proc/$kel_pid/fd)"
passed=$((passed + 1))

step "frame extents another program writes on the window neither move it nor hang its slide"
main_id=$(main_window | cut -d' ' -f1)
for extents in "4294967295, 4294967295, 2147483647, 2147483647" "4, 4, 24, 4"; do
  xprop -id "$main_id" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "$extents"
  show_and_hide || fail "with frame extents $extents the window is at $(main_window)"
  show_and_hide || fail "with frame extents $extents, shown again, the window is at $(main_window)"
done
passed=$((passed + 1))
end_program

step "a StatusNotifier watcher that never answers holds nothing: SIGTERM ends the program at once; once its time is out the icon docks in the tray, and stays when the watcher goes"
/usr/bin/python3 "$here/silent_watcher.py" &
silent=$!
wait_for 5 sni_watcher_up || fail "the silent watcher did not start"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$! launcher=$!
sleep 5  # past the program's own wait for an answer
kill -TERM "$kel_pid"
wait_for 2 program_gone || fail "SIGTERM did not end the program while the watcher was silent"
wait "$launcher" 2>/dev/null || true
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$! launcher=$!
wait_for 8 tray_icon || fail "the icon did not dock while the watcher said nothing"
kill "$silent"
wait_for 5 sh -c '! kill -0 '"$silent"' 2>/dev/null' || fail "the silent watcher did not go"
sleep 1  # the icon stays a while after
tray_icon >/dev/null || fail "the icon went from the tray when the silent watcher went: $(program_windows)"
show_and_hide || fail "the window did not show"
passed=$((passed + 1))
end_program

step "a watcher that says a host is registered with anything but a boolean is not taken at its word: the icon docks in the tray"
/usr/bin/python3 "$here/silent_watcher.py" --host-as-string &
silent=$!
wait_for 5 sni_watcher_up || fail "the stand-in watcher did not start"
(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$! launcher=$!
wait_for 8 tray_icon || fail "the icon did not dock while the watcher said \"yes\" as a string"
kill "$silent"
passed=$((passed + 1))
end_program

echo "$passed passed, 0 failed"
