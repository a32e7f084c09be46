#!/usr/bin/env bash
# What a screen reader gets from the real program over the accessibility bus
# (AT-SPI, read with pyatspi): the grid's cells, the editor's named controls,
# the icon's tip, the open popup menu's items. Also: the about box and the exit question are
# centred on the screen frame and all, and offer only a close button. Takes a
# screenshot of each window into ARTEFACT_DIR.
# Usage: test_accessible.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"

e2e_begin accessible "$@"
read_tree() { /usr/bin/python3 "$here/atspi_read.py" "$@"; }
shot() { xwd -root -silent | convert xwd:- -crop "$2" +repage "$artefacts/$1"; }

start_session "$work"
# The accessibility bus, as a desktop session starts it; Qt joins it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
session_pids+=($!)
wait_for 10 sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress' ||
  fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$work/run"

# The default cities, Rome with daylight saving always on.
/usr/bin/python3 - "$work/run/Kelvorane.tab" <<'EOF'
import struct, sys
cities = [("Brisbane Local", 10, 0), ("Sydney", 10, 0), ("Rome", 1, 1), ("London", 0, 0), ("New York", -5, 0)]
with open(sys.argv[1], "wb") as f:
    for slot in range(33):
        name, hours, mode = cities[slot] if slot < len(cities) else ("", 0, 0)
        raw = name.encode("cp1252")
        f.write(bytes([len(raw)]) + raw.ljust(30, b"\0") + b"\0" + struct.pack("<7i", hours, 0, mode, 1, 1, 1, 1))
EOF

(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 tray_icon || fail "icon not embedded"
program_on_bus() { read_tree grid; }

step "the grid's cells"
click_icon 1
wait_for 5 window_at_rest || fail "window did not come to rest in its corner"
wait_for 10 program_on_bus || fail "the grid is not on the accessibility bus"
grid=$(read_tree grid)
echo "$grid"
[ "$(sed -n 1p <<<"$grid")" = "table: World Time Reference" ] || fail "grid name"
# The mark in words, then how the city stands from the local zone (+10).
grep -qE '^Sydney\|[A-Z][a-z]{2}\|[0-9]{2}:[0-9]{2}\|standard time, same time(, outside working hours)?$' <<<"$grid" ||
  fail "Sydney's row"
grep -qE '^Rome\|[A-Z][a-z]{2}\|[0-9]{2}:[0-9]{2}\|daylight saving, 8 hours behind(, yesterday)?(, outside working hours)?$' \
  <<<"$grid" || fail "Rome's row"
# Decoration (bevels, pictures, the title's shadow) is not in the tree; the
# only nameless leaf left is the grid's own corner.
unnamed=$(read_tree unnamed | grep -v " in table World Time Reference$" || true)
[ -z "$unnamed" ] || fail "nameless nodes: $unnamed"
shot kelvorane-window.png 265x361+751+391

step "the editor's controls, named by their labels"
at 60 $((142 + 17 + 16 + 8)) click --repeat 2 --delay 80 1   # Rome
wait_for 5 editor_shown || fail "a double-click on a row did not open the editor"
at 186 $((88 + 90 + 26)) click 1                            # Auto
# The first control missing from the tree read now, if any.
missing_control() {
  local controls expected
  controls=$(read_tree controls)
  for expected in "text: City Name" "spin button: Time Zone Offset hrs." "spin button: Time Zone Offset mins." \
    "radio button: Off" "radio button: On" "radio button: Auto" \
    "combo box: Daylight Savings Starts : Month" "spin button: Daylight Savings Starts : Day" \
    "combo box: Daylight Savings Ends : Month" "spin button: Daylight Savings Ends : Day" \
    "push button: OK" "push button: Cancel" "image: Clock"; do
    grep -qxF "$expected" <<<"$controls" || { echo "no \"$expected\" in: $controls"; return 0; }
  done
  return 1
}
controls_named() { ! missing_control; }
wait_for 5 controls_named || fail "$(missing_control)"
shot kelvorane-editor-auto.png 265x361+751+391
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "the icon's tip: a tip of the program's on the bus, with its text, while it shows"
read -r _ icon_x icon_y icon_w icon_h < <(tray_icon)
xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2))
tip_on_bus() { read_tree tip >/dev/null; }
wait_for 5 tip_on_bus || fail "no tip on the bus while the pointer rests on the icon: $(read_tree tip)"
tip=$(read_tree tip)
echo "$tip"
[ "$(sed -n 1p <<<"$tip")" = "tool tip: Kelvorane" ] || fail "the tip's first line"
# A line for each city but the local one, in the table's order.
[ "$(sed -n '2,$p' <<<"$tip" | sed -E 's/  [A-Z][a-z]{2} [0-9]{2}:[0-9]{2}  .*//' | tr '\n' '|')" = "Sydney|Rome|London|New York|" ] ||
  fail "not a line for each city with its time"
# The tip's window carries its text for whatever reads windows: in both names.
tip_window=""
for id in $(program_windows | awk '$6 == "IsViewable" {print $1}'); do
  xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q TOOLTIP && tip_window=$id
done
[ -n "$tip_window" ] || fail "no tip window: $(program_windows)"
xprop -id "$tip_window" WM_NAME | grep -q '^WM_NAME(STRING) = "Kelvorane\\012Sydney  ' ||
  fail "the tip's WM_NAME: $(xprop -id "$tip_window" WM_NAME)"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
tip_gone() { ! read_tree tip >/dev/null; }
wait_for 5 tip_gone || fail "the tip stayed on the bus after the pointer left: $(read_tree tip)"

step "the popup menu's items"
menu_items() { [ "$(read_tree menu | tr '\n' '|')" = "Kelvorane|Readme.txt|About...|Exit...|" ]; }
click_icon 3
wait_for 5 menu_items || fail "menu read as: $(read_tree menu | tr '\n' '|')"
read -r _ ix iy _ _ < <(tray_icon)
shot kelvorane-menu.png 200x120+$((ix - 150))+$((iy - 110))

# centred_frame TITLE SHOT: the window's frame (its border from the window
# manager included) is centred on the 1024 x 768 screen to the pixel. The
# window asks for a title and a close button only (Motif hints: functions
# move and close, no minimise or maximise button), and the window manager
# offers no maximise or resize. Openbox itself always lets a dialog be
# minimised or made full screen, whatever the window asks.
centred_frame() {
  local id x y w h l r t b
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  local fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b))
  echo "$1: frame ${fw}x${fh}+${fx}+${fy}"
  [ "$fx" = $(((1024 - fw) / 2)) ] && [ "$fy" = $(((768 - fh) / 2)) ] || fail "$1 is not centred: frame at $fx,$fy"
  local actions flags functions decorations
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
  for a in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
    grep -q "_NET_WM_ACTION_$a" <<<"$actions" && fail "$1 offers $a: $actions"
  done
  grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "$1 cannot be closed: $actions"
  read -r flags functions decorations _ < <(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
  (((flags & 3) == 3 && (functions & 0x3D) == 0x24 && (decorations & 0x61) == 0)) ||
    fail "$1 asks for more than move and close: $(xprop -id "$id" _MOTIF_WM_HINTS)"
  shot "$2" "${fw}x${fh}+${fx}+${fy}"
}

step "About... from the menu: the about box, centred"
xdotool key Up Up Return
wait_for 5 xdotool search --onlyvisible --name '^About\.\.\.$' || fail "no about box"
sleep 0.5
centred_frame "About..." kelvorane-about.png
xdotool key Return
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^About\.\.\.$"' || fail "about box stayed"

step "Exit...: the question, centred; No keeps the program"
click_icon 3
wait_for 5 menu_items || fail "menu did not open again"
xdotool key Up Return
wait_for 5 xdotool search --onlyvisible --name '^Confirm$' || fail "no exit question"
sleep 0.5
centred_frame Confirm kelvorane-confirm.png
xdotool key Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Confirm$"' || fail "question stayed"
kill -0 "$kel_pid" || fail "No ended the program"

echo "1 passed, 0 failed"
