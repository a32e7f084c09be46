#!/usr/bin/env bash
# The window without the pointer: `kelvorane --show` shows the running copy's
# window (or starts a copy that shows it), also the second copy's once the
# first is gone; the request over the session bus takes nothing else. --help,
# --version and a wrong option answer at once, with no display and no file,
# also beside Qt's own options, which reach Qt.
# Usage: test_show.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
e2e_begin show "$@"
mkdir -p "$work/run"

step "--help, --version and a wrong option: printed at once, no display, no file"
options() { (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 5 "$program" "$@" >"$work/out" 2>"$work/err"); }
options --help || fail "--help: exit status $?"
grep -q -- "--show" "$work/out" && grep -q -- "--version" "$work/out" || fail "--help printed: $(cat "$work/out")"
for version in --version "-stylesheet my.qss -v" "-stylesheet=my.qss -platform xcb --version"; do
  # shellcheck disable=SC2086
  options $version || fail "$version: exit status $?"
  [ "$(cat "$work/out")" = "Kelvorane 1.21" ] || fail "$version printed: $(cat "$work/out")"
done
for wrong in --bogus extra -reverse=1 "-style"; do
  status=0
  options "$wrong" || status=$?
  [ "$status" = 2 ] || fail "$wrong: exit status $status"
  key=${wrong#--}
  grep -qF -- "${key%%=*}" "$work/err" || fail "$wrong: said $(cat "$work/err")"
done
grep -q "Missing value after '-style'" "$work/err" || fail "-style without a value: said $(cat "$work/err")"
[ -z "$(ls -A "$work/run")" ] || fail "files made: $(ls -A "$work/run")"

start_session "$work"
service=(--dest=org.kelvorane.Kelvorane /org/kelvorane/Kelvorane)
call() { dbus-send --session --print-reply --reply-timeout=2000 "${service[@]}" "$@" >/dev/null 2>&1; }
show_now() { (cd "$work/run" && timeout 10 "$program" --show) || fail "--show: exit status $?"; }

step "--show with none running: a copy starts and shows its window"
(cd "$work/run" && exec "$program" --show) >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 tray_icon || fail "icon not embedded"
wait_for 10 window_at_rest || fail "the window did not come to rest in its corner"
wait_for 5 call org.freedesktop.DBus.Introspectable.Introspect || fail "the program takes no requests"

step "--show while it runs: its window shows, the new copy ends"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
show_now
wait_for 5 window_at_rest || fail "--show did not show the window"
[ "$(tray_icon | wc -l)" = 1 ] || fail "more than one icon: $(tray_icon)"
show_now  # while it shows: it stays
window_at_rest || fail "a second --show moved the window"

step "anything but Show without arguments is refused and does nothing"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
for request in "org.kelvorane.Kelvorane.Show string:x" "org.kelvorane.Kelvorane.Quit" \
  "org.freedesktop.DBus.Properties.Set string:org.kelvorane.Kelvorane string:Visible variant:boolean:true"; do
  # shellcheck disable=SC2086
  ! call $request || fail "accepted: $request"
done
# Answered in turn: once a later call has its answer, the refused ones have
# been handled.
call org.freedesktop.DBus.Introspectable.Introspect || fail "the program no longer answers"
main_window_hidden || fail "a refused request showed the window"
kill -0 "$kel_pid" || fail "a refused request ended the program"

step "many requests at once: one slide, and the program keeps answering"
for _ in $(seq 50); do dbus-send --session --type=method_call "${service[@]}" org.kelvorane.Kelvorane.Show; done
wait_for 10 window_at_rest || fail "the window did not come to rest"
call org.freedesktop.DBus.Introspectable.Introspect || fail "the program no longer answers"

step "a second copy waits for the request's name: once the first ends, --show reaches the second"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"
(cd "$work/run" && exec "$program") >"$work/second.log" 2>&1 &
second_pid=$!
two_icons() { [ "$(tray_icon | wc -l)" = 2 ]; }
wait_for 15 two_icons || fail "the second copy's icon did not come: $(tray_icon)"
main_window_hidden || fail "the second copy showed a window"
end_program
kel_pid=$second_pid
one_icon() { [ "$(tray_icon | wc -l)" = 1 ]; }
wait_for 10 one_icon || fail "not one icon once the first copy ended: $(tray_icon)"
show_now
wait_for 5 window_at_rest || fail "--show did not show the second copy's window"
[ "$(tray_icon | wc -l)" = 1 ] || fail "--show started another copy: $(tray_icon)"

end_program

step "Qt's own options reach Qt: -display without DISPLAY, -name, -stylesheet"
printf '* { background: rgb(0, 255, 0); }\n' >"$work/green.qss"
(cd "$work/run" && exec env -u DISPLAY "$program" -display "$DISPLAY" -name kelvotest -stylesheet="$work/green.qss" --show) \
  >"$work/qtoptions.log" 2>&1 &
kel_pid=$!
named_window_at_rest() {
  class_windows kelvotest Kelvorane | awk -v w=$((265 * scale)) -v x="$rest_x" -v y="$rest_y" \
    '$2 == w && $4 == x && $5 == y && $6 == "IsViewable" {found=1} END {exit !found}'
}
wait_for 15 named_window_at_rest || fail "no window named kelvotest at rest: $(program_windows; cat "$work/qtoptions.log")"
window_shot "$work/green.png" 1 1 240 76
colour=$(convert "$work/green.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
[ "$colour" = 0,255,0 ] || fail "the style sheet was not applied: $colour"
end_program
echo "1 passed, 0 failed"
