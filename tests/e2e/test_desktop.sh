#!/usr/bin/env bash
# The real program in a real X session: the icon in the tray, the window at
# its corner, dismissal, the menu, exit, and the 12/24 choice across starts.
# Usage: test_desktop.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"

e2e_begin desktop "$@"

start_session "$work"
mkdir -p "$work/run" "$artefacts"
settings="$XDG_CONFIG_HOME/Quobble/Kelvorane.reg"

start_program() {
  (cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
  kel_pid=$!
}
program_running() { kill -0 "$kel_pid" 2>/dev/null; }
program_gone() { ! program_running; }
icon_gone() { ! tray_icon; }
# A menu: a window of the program's that is neither the icon nor the main
# window (the grid's menu, with its keys, is wider than the window at scale 2).
menu_open() {
  program_windows | awk -v w=$((265 * scale)) -v h=$((361 * scale)) \
    '$6 == "IsViewable" && $2 > 64 && !($2 == w && $3 == h) {f=1} END {exit !f}'
}
menu_closed() { ! menu_open; }
confirm_open() { xdotool search --onlyvisible --name '^Confirm$'; }
# The window manager moves the focus a moment after the window hid or a box
# closed (to another program, or to its own window); the window shown within
# that moment would lose the focus to it and be dismissed as if another
# program had been activated. Once two other programs run, they are activated
# in turn: when the second has the focus after the first had it, the window
# manager has done all that was asked of it before (one activation alone
# could not tell its own result from that of a move already on its way).
focus_to() {  # focus_to CLASS TITLE
  local try
  # Asked again each second: a window manager under load can drop a request.
  for try in 1 2 3 4 5; do
    xdotool search --onlyvisible --class "$1" windowactivate 2>/dev/null || true
    wait_for 1 sh -c "xdotool getwindowfocus getwindowname | grep -qi $2" && return 0
  done
  fail "$2 did not get the focus: $(xdotool getwindowfocus getwindowname 2>&1)"
}
settle_focus() {
  [ -n "${xcalc_pid:-}" ] || return 0
  focus_to xcalc calculator
  focus_to xlogo xlogo
}
show_window() {
  settle_focus
  click_icon 1
  wait_for 5 main_window_viewable || fail "window did not show"
  wait_for 5 window_at_rest || true  # a wrong place is reported where it is checked
}

step "start in an empty directory: only the icon"
start_program
wait_for 15 tray_icon || fail "icon not embedded in the tray"
# The icon goes up first; the table and the settings follow as start-up goes on.
table_made() { [ "$(stat -c %s "$work/run/Kelvorane.tab" 2>/dev/null)" = 1980 ]; }
settings_made() { grep -q '^"Hour24"=dword:00000001$' "$settings"; }
wait_for 10 table_made || fail "table file missing or wrong size"
wait_for 10 settings_made || fail "settings file not created"
grep -q '^"Version"="1.2"$' "$settings" || fail "settings file has no version"
main_window_hidden || fail "window visible at start"

step "the icon is drawn in the tray, its clear corners show the tray, and its tip comes while the pointer rests on it"
read -r icon_id icon_x icon_y icon_w icon_h < <(tray_icon) || fail "the icon is not in the tray: $(program_windows)"
icon_pixels() { xwd -root -silent | convert xwd:- -crop "${icon_w}x${icon_h}+$icon_x+$icon_y" +repage "$@"; }
icon_drawn() { [ "$(icon_pixels -format '%k' info:)" -gt 8 ]; }
wait_for 5 icon_drawn || fail "the icon is not drawn: $(icon_pixels -format '%k colours' info:)"
# A tray without an alpha channel: the picture's clear corner is the tray's
# own background, as it is beside the icon.
if xwininfo -id "$icon_id" | grep -q 'Depth: 24'; then
  corner=$(icon_pixels -format '%[pixel:p{0,0}]' info:) || fail "the icon's pixels could not be read"
  beside=$(xwd -root -silent | convert xwd:- -format "%[pixel:p{$((icon_x - 1)),$((icon_y + icon_h / 2))}]" info:) ||
    fail "the tray's pixels could not be read"
  [ "$corner" = "$beside" ] || fail "the icon's clear corner is $corner, the tray beside it $beside"
fi
icon_windows=$(program_windows | awk '$6 == "IsViewable" {print $1}' | sort) || fail "the program's windows could not be listed"
tip_window() { program_windows | awk '$6 == "IsViewable" {print $1}' | sort | comm -13 <(echo "$icon_windows") - | grep .; }
xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2))
wait_for 5 tip_window || fail "no tip while the pointer rests on the icon"
tip=$(tip_window | head -1) || fail "the tip went at once"
xprop -id "$tip" _NET_WM_WINDOW_TYPE | grep -q TOOLTIP || fail "what came is not a tip: $(xprop -id "$tip")"
# It says the title and a line for each city, which its name carries too.
xprop -id "$tip" _NET_WM_NAME | grep -q 'Kelvorane\\nSydney  [A-Z][a-z]\{2\} [0-9]\{2\}:[0-9]\{2\}' ||
  fail "the tip's text: $(xprop -id "$tip" _NET_WM_NAME)"
# Drawn from the moment it shows: not one colour (a tip mapped before it was
# painted stayed black).
tip_geometry=$(program_windows | grep "^$tip ") || fail "the tip went before it could be read"
read -r _ tip_w tip_h tip_x tip_y _ <<<"$tip_geometry"
tip_colours=$(xwd -root -silent | convert xwd:- -crop "${tip_w}x${tip_h}+$tip_x+$tip_y" +repage -format '%k' info:)
[ "$tip_colours" -gt 1 ] || fail "the tip is not drawn: $tip_colours colour(s), ${tip_w}x$tip_h at $tip_x,$tip_y"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
no_tip() { ! tip_window; }
wait_for 5 no_tip || fail "the tip stayed after the pointer left"

step "a second copy in the same directory runs beside the first"
(cd "$work/run" && exec "$program") >"$work/second.log" 2>&1 &
second=$!
icons() { tray_icon | wc -l; }
two_icons() { [ "$(icons)" -eq 2 ]; }
wait_for 15 two_icons || fail "the second copy's icon did not appear"
kill -TERM "$second"
wait "$second" || fail "second copy exit status $?"
one_icon() { [ "$(icons)" -eq 1 ]; }
wait_for 5 one_icon || fail "the second copy's icon stayed"
[ "$(stat -c %s "$work/run/Kelvorane.tab")" = 1980 ] || fail "table file damaged by two copies"

# A box the program opened and closed gives the keyboard back to the window
# (the window manager gives it to the windows it manages only): Shift+F10
# opens the menu again.
message_open() { xdotool search --onlyvisible --name '^Kelvorane$' | grep -vx "$(($(main_window | cut -d' ' -f1)))"; }
message_gone() { ! message_open; }
message_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(message_open | head -1)" ]; }
keyboard_back_after_box() {
  show_window
  wait_for 5 window_focused || fail "the window did not take the keyboard: $(xdotool getwindowfocus getwindowname 2>&1)"
  xdotool key shift+F10
  wait_for 5 menu_open || fail "Shift+F10 did not open the menu"
  xdotool key Down Return  # "Readme.txt", and there is none in the folder
  wait_for 5 message_open || fail "no box saying that the readme is missing"
  # The window manager gives the box the keyboard a moment after it shows; a
  # key before that goes to the window below, which the box blocks.
  wait_for 5 message_focused || fail "the box did not get the keyboard: $(xdotool getwindowfocus getwindowname 2>&1)"
  # The box hears its keys once Qt has taken the focus the window manager
  # gave it, which on a busy machine may be after the X server has: Return
  # again while it still shows and still has the keyboard.
  return_to_box() {
    message_gone && return 0
    message_focused && xdotool key Return
    wait_for 2 message_gone
  }
  wait_for 10 return_to_box || fail "the box stayed"
  wait_for 5 window_focused || fail "the keyboard did not come back to the window: $(xdotool getwindowfocus getwindowname 2>&1)"
  xdotool key shift+F10
  wait_for 5 menu_open || fail "Shift+F10 after the box did not open the menu"
  xdotool key Escape
  wait_for 5 menu_closed || fail "menu did not close"
  xdotool key Escape
  wait_for 5 main_window_hidden || fail "Esc after the box did not hide the window"
}

# With two monitors: the primary one removed while the window shows takes it
# to its resting place on the one that stays, and back when it returns.
monitor_removed_while_shown() {
  [ "${KEL_SCREENS:-one}" = two ] || return 0
  local left_rest="$((1280 - 265 - 8)) $((1024 - 361 - 16)) IsViewable"
  rests_left() { [ "$(main_window | awk '{print $2, $3, $4}')" = "$left_rest" ]; }
  show_window
  xrandr --delmonitor right >/dev/null || fail "the right monitor could not be removed"
  wait_for 5 rests_left || fail "with the primary monitor gone the window is at $(main_window)"
  xrandr --setmonitor '*right' "$primary_w/508x$primary_h/286+$primary_x+$primary_y" none >/dev/null ||
    fail "the right monitor could not be put back"
  wait_for 5 window_at_rest || fail "with the primary monitor back the window is at $(main_window)"
  xdotool key Escape
  wait_for 5 main_window_hidden || fail "Esc did not hide the window"
}

step "left click: the window rises to its corner, above others, off the taskbar"
show_window
read -r id x y state < <(main_window)
[ "$x $y" = "$rest_x $rest_y" ] || fail "window rests at $x $y, not $rest_x $rest_y"
window_states_right
window_shot "$artefacts/kelvorane-window.png" 265 361 0 0
wait_for 5 radios_settled "$work/radio24.png" || fail "window never settled"

step "with the pointer left on the icon after the click, no tip comes over the window"
# The slide moved the window over the pointer and off it again, which is the
# pointer's coming onto the icon; a tip would come 0.7 s later.
main_id=$(main_window | cut -d' ' -f1)
tip_over_window() { tip_window | grep -vx "$main_id"; }
sleep 1.5
! tip_over_window || fail "a tip came over the window: $(program_windows)"

step "Esc hides it, the icon stays"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
tray_icon >/dev/null || fail "icon gone"

step "a click on the icon while the window slides away over it is the icon's: the window comes back"
show_window
read -r _ icon_x icon_y icon_w icon_h < <(tray_icon | sed -n 1p) || fail "no icon: $(program_windows)"
xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2))
xdotool key Escape sleep 0.1 click 1
wait_for 5 window_at_rest || fail "the click on the icon during the slide out was lost: $(main_window)"
xdotool mousemove 300 300 key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "a click on another program hides it, and that program has the focus"
start_other_program
xcalc -geometry +100+400 >/dev/null 2>&1 &
xcalc_pid=$!
session_pids+=("$xcalc_pid")
wait_for 5 xdotool search --onlyvisible --class xcalc || fail "xcalc did not start"
show_window
click_other_program

step "activating another program by the keyboard hides it too"
show_window
activate_other_program

step "a monitor removed while the window shows (two monitors)"
monitor_removed_while_shown

step "a click on the bare desktop hides it too"
show_window
xdotool mousemove 600 200 click 1
wait_for 5 main_window_hidden || fail "a click on the desktop did not hide the window"

step "after a box, the keyboard is back in the window"
keyboard_back_after_box

step "right click opens the menu; About... from it opens the about box"
click_icon 3
wait_for 5 menu_open || fail "menu did not open"
xdotool key Escape
wait_for 5 menu_closed || fail "menu did not close"
sleep 0.5  # two presses within the double-click time are a double click
click_icon 3
wait_for 5 menu_open || fail "menu did not open again"
xdotool key Up Up Return
about_box_works "no about box from the menu"

step "edit a city: double-click, type, arrows, Auto with dates, OK"
# Positions inside the window at rest; the editor panel is at 0, 88.
row2=$((142 + 17 + 16 + 8))   # grid top, title row, row 1, half a row
show_window
at 60 "$row2" click --repeat 2 --delay 80 1
wait_for 5 editor_shown || fail "a double-click on a row did not open the editor"
at 60 $((88 + 66)) click 1                # city name
xdotool key ctrl+a && xdotool type --delay 20 "Adelaide"
at 170 $((88 + 66)) click 1               # hour box: keyboard arrows, 1 -> 9
xdotool key --delay 20 Up Up Up Up Up Up Up Up
at 242 $((88 + 61)) click 1               # minute box: upper arrow, 0 -> 15
at 186 $((88 + 90 + 26)) click 1          # "Auto"
shown_before=$(program_windows | awk '$6 == "IsViewable"' | wc -l)
list_open() { [ "$(program_windows | awk '$6 == "IsViewable"' | wc -l)" -gt "$shown_before" ]; }
at 164 $((88 + 134 + 24)) click 1         # start month list opens
wait_for 5 list_open || fail "the start month's list did not open"
# The months count from Jan: Rome follows its zone, so its fields open with
# this year's dates.
xdotool key --delay 30 Home Down Down Down Down Down Down Down Down Down Return   # Oct
xdotool key Tab ctrl+a && xdotool type "4"   # start day
xdotool key Tab Home Down Down Down        # end month: Apr
xdotool key Tab ctrl+a && xdotool type "45" # end day, out of range: 31 on leaving
xdotool key Tab
window_shot "$artefacts/kelvorane-editor.png" 265 361 0 0
at 144 $((88 + 220)) click 1              # OK
record() { od -A n -t x1 -j 120 -N 60 "$work/run/Kelvorane.tab" | tr -d ' \n'; }
expected="084164656c61696465$(printf '0%.0s' $(seq 1 46))09000000""0f000000""02000000""0a000000""04000000""04000000""1f000000"
record_saved() { [ "$(record)" = "$expected" ]; }
wait_for 5 record_saved || fail "record 2 is $(record)"
main_window_viewable || fail "window hid after OK"
window_shot "$work/time-cell.png" 49 14 $((16 + 136)) $((row2 - 7))
[ "$(convert "$work/time-cell.png" -format '%k' info:)" -gt 2 ] || fail "no time shown for the edited city"

step "open it again and press Esc: hidden, file unchanged"
before=$(md5sum <"$work/run/Kelvorane.tab")
at 60 "$row2" click --repeat 2 --delay 80 1
wait_for 5 editor_shown || fail "a double-click on a row did not open the editor again"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
[ "$(md5sum <"$work/run/Kelvorane.tab")" = "$before" ] || fail "Esc changed the table file"

step "choose 12hr, then Exit... and Enter"
show_window
window_at_rest || fail "window not at rest for the click on 12hr: $(main_window)"
at $((204 + 8)) $((116 + 8)) click 1
wait_for 5 radios_differ "$work/radio24.png" || fail "12hr did not get checked"
main_window_viewable || fail "the window hid at the click on 12hr"
wait_for 5 radios_settled "$work/radio12.png" || fail "window never settled"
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
wait_for 5 radios_match "$work/radio12.png" || fail "12hr not restored"
kill -TERM "$kel_pid"
wait_for 10 program_gone || fail "SIGTERM did not end the program"
wait "$kel_pid" || fail "exit status $? after SIGTERM"
kel_pid=
wait_for 5 icon_gone || fail "icon left in the tray after SIGTERM"
grep -q '^"Hour24"=dword:00000000$' "$settings" || fail "choice lost"

echo "1 passed, 0 failed"
