#!/usr/bin/env bash
# What a blind user hears: the real program with the real Orca screen reader,
# started after the program as it often is at login, in its own X session.
# Orca's speech is captured as text (orca/run_orca.py); each step presses
# keys as the user would and waits for what must be said.
# Usage: test_orca.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
e2e_begin orca "$@"

start_session "$work"
mkdir -p "$work/run"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# The accessibility bus, as a desktop session starts it, with no reader yet.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
session_pids+=($!)
wait_for 10 sh -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress' ||
  fail "no accessibility bus"

# Sydney without daylight saving, Rome with it always, London by dates
# (27 March to 30 October).
/usr/bin/python3 - "$work/run/Kelvorane.tab" <<'EOF'
import struct, sys
cities = [("Brisbane Local", 10, 0, 0, 1, 1, 1, 1), ("Sydney", 10, 0, 0, 1, 1, 1, 1), ("Rome", 1, 0, 1, 1, 1, 1, 1),
          ("London", 0, 0, 2, 3, 27, 10, 30), ("New York", -5, 0, 0, 1, 1, 1, 1)]
with open(sys.argv[1], "wb") as f:
    for slot in range(33):
        name, *numbers = cities[slot] if slot < len(cities) else ("", 0, 0, 0, 1, 1, 1, 1)
        raw = name.encode("cp1252")
        f.write(bytes([len(raw)]) + raw.ljust(30, b"\0") + b"\0" + struct.pack("<7i", *numbers))
EOF

(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 tray_icon || fail "icon not embedded"

# The reader starts after the program.
speech="$work/orca/speech.txt"
/usr/bin/python3 "$here/orca/run_orca.py" "$work/orca" "$work/orca-debug.txt" >"$work/orca.log" 2>&1 &
session_pids+=($!)
wait_for 30 grep -q "Screen reader on" "$speech" 2>/dev/null || { cat "$work/orca.log"; fail "Orca did not start"; }

# What was said since the last mark, one line.
heard=0
mark() { heard=$(wc -l <"$speech"); }
said() { tail -n +$((heard + 1)) "$speech" | tr '\n' ' '; }
said_matches() { said | grep -qE -- "$1"; }
# say KEYS... -- PATTERN...: presses the keys, then each extended regular
# expression must match what Orca says within 5 s (without keys: what it
# said since the last mark).
say() {
  local keys=() pattern
  while [ "$1" != -- ]; do keys+=("$1"); shift; done
  shift
  [ ${#keys[@]} -eq 0 ] || { mark; xdotool key --delay 150 "${keys[@]}"; }
  for pattern in "$@"; do
    wait_for 5 said_matches "$pattern" || missed "after ${keys[*]:-nothing}: no /$pattern/ in: $(said)"
  done
  echo "  ${keys[*]:-}: $(said)"
}
# KEL_KEEP_GOING=1 reports every miss instead of stopping at the first.
missed() {
  mkdir -p "$artefacts"
  cp "$speech" "$artefacts/orca-speech.txt"
  cp "$work/orca-debug.txt" "$artefacts/orca-debug.txt" 2>/dev/null || true
  cp "$work/kelvorane.log" "$artefacts/kelvorane.log" 2>/dev/null || true
  if [ -n "${KEL_KEEP_GOING:-}" ]; then echo "MISSED: $*"; else fail "$*"; fi
}
press() { xdotool key --delay 150 "$@"; }
# never PATTERN: Orca did not say it since the last mark.
never() { ! said_matches "$1" || missed "said /$1/ in: $(said)"; }
time_re='[A-Z][a-z]{2}\. [0-9]{2}:[0-9]{2}\.'
# The window from the keyboard, as a desktop shortcut bound to --show brings
# it up: the copy started for it hands the request over and ends.
show_window() {
  (cd "$work/run" && timeout 10 "$program" --show) || fail "--show failed"
  wait_for 5 window_at_rest || fail "the window did not come to rest in its corner"
}

step "the window: its name and the current row"
mark
show_window
say -- "Kelvorane" "World Time Reference" "Sydney\. $time_re standard time, same time"

step "moves through the grid; a blank row says so"
say Down -- "Rome\. $time_re daylight saving"
say Down Down Down -- "Entry 5, empty"
never "Entry 4"
say Up Up Up -- "Rome\."
say Right -- "Day column header"
say Left -- "City column header"

step "Enter opens the editor: its title is said, the focus stays on the grid"
say Return -- "Edit Table Entry #2"
never "push button"

step "each field with its label and value, DST On"
say shift+Tab -- "Time zone text" "Follows no zone"
say shift+Tab -- "Daylight Savings Control" "On\. selected radio button"
say shift+Tab -- "^Time Zone Offset mins\. 0 spin button\. $"
say shift+Tab -- "^Time Zone Offset hrs\. 1 spin button\. $"
say shift+Tab -- "City Name text" "Rome"
never "Rom selected"
say shift+Tab -- "Cancel push button"
say shift+Tab -- "OK push button"

step "Auto: the four date fields"
say Tab Tab Tab Tab Tab -- "On\. selected radio button"
say Right -- "Auto"
say Tab -- "Daylight Savings Starts : Month combo box.* Jan"
say Down -- "^Feb $"
say Tab -- "Daylight Savings Starts : Day 1 spin button"
say Tab -- "Daylight Savings Ends : Month combo box.* Jan"
say Tab -- "Daylight Savings Ends : Day 1 spin button"
say Up -- "2"
never "selected|unselected"

step "Off hides the date fields: Tab goes back to the grid"
say shift+Tab shift+Tab shift+Tab shift+Tab -- "Auto\. selected radio button"
say Left Left -- "Off"
say Tab -- "Time zone text"
say Tab -- "World Time Reference" "Rome\. $time_re daylight saving"
press Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "London by dates: its fields as stored"
mark
show_window
say -- "Kelvorane" "Rome\. $time_re"
say Down -- "London\. $time_re"
say Return -- "Edit Table Entry #3"
say shift+Tab -- "Time zone text"
say shift+Tab -- "^Daylight Savings Ends : Day 30 spin button\. $"
say shift+Tab -- "Daylight Savings Ends : Month combo box.* Oct"
say shift+Tab -- "^Daylight Savings Starts : Day 27 spin button\. $"
say shift+Tab -- "Daylight Savings Starts : Month combo box.* Mar"
say shift+Tab -- "Auto\. selected radio button"
say shift+Tab shift+Tab shift+Tab shift+Tab -- "Cancel push button"
say space -- "World Time Reference" "London\. $time_re"

step "a zone found by name: the field, the list and the choice"
say Return -- "Edit Table Entry #3"
say shift+Tab -- "Time zone text" "Follows no zone"
mark
xdotool type --delay 150 kolk
say Down -- "Kolkata, India, UTC\+5:30"
say Return -- "Kolkata, India"
say shift+Tab -- "Daylight Savings Control" "Off\. selected radio button"
say Tab -- "Time zone text" "Follows Asia/Kolkata"
press Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
mark
show_window
say -- "Kelvorane" "London\. $time_re"

step "Local Setup from the keyboard"
say alt+l -- "Setup Local Timezone"
say shift+Tab shift+Tab shift+Tab shift+Tab -- "Time Zone Offset hrs\. 10 spin button\. $"
press Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "Edit City from the keyboard"
mark
show_window
say -- "Kelvorane" "London\. $time_re"
say alt+e -- "Edit Table Entry #3"

step "the menu from the keyboard, and from the icon"
say shift+F10 -- "Kelvorane"
say Down -- "Readme\.txt"
press Escape
press Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
mark
click_icon 3
say -- "Kelvorane"
say Down -- "Readme\.txt"
say Down -- "About\.\.\."

step "the about box"
say Return -- "About\.\.\." "Kelvorane" "Version 1\.21" "OK push button"
# Tab goes on to each credit, read-only text, and back to OK.
say Tab -- "Author : read only text" "Kelvorane developers"
say Tab -- "E-mail : read only text" "kelvorane@example\.org"
say Tab -- "OK push button"
say shift+Tab -- "E-mail : read only text" "kelvorane@example\.org"
say Tab -- "OK push button"
press Return
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^About\.\.\.$"' || fail "about box stayed"

step "the exit question"
mark
click_icon 3
say -- "Kelvorane"
say Up -- "Exit\.\.\."
say Return -- "Confirm" "Exit 'Kelvorane' and remove icon from system tray\?" "Yes push button"
press Escape
wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Confirm$"' || fail "question stayed"
kill -0 "$kel_pid" || fail "No ended the program"

mkdir -p "$artefacts" && cp "$speech" "$artefacts/orca-speech.txt"
end_program
echo "1 passed, 0 failed"
