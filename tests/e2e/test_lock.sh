#!/usr/bin/env bash
# The window and a locked screen, with xscreensaver (openbox, trayer): a lock
# that comes while the window shows hides it; while locked, `kelvorane
# --show` shows nothing of the program; once the lock is gone it shows the
# window again. xscreensaver unlocks only for the user's password, so the
# test ends the lock by ending xscreensaver (which takes its lock window with
# it, though not always its status on the root window). xscreensaver does not lock for root:
# as root the test runs as the user kelvorane-test, which the test command's
# install step creates (skipped without it).
# Usage: test_lock.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
as_test_user "lock a screen" "$0" "$@"
e2e_begin lock "$@"
mkdir -p "$work/run"
start_session "$work"

# Blanks (no hack to run), never by itself, locks when told to.
cat >"$HOME/.xscreensaver" <<'CONF'
mode: blank
lock: True
timeout: 8:00:00
splash: False
CONF
xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
saver_pid=$!
session_pids+=($saver_pid)
saver_status() { xprop -root _SCREENSAVER_STATUS 2>/dev/null | sed -n 's/.*= //p' | cut -d, -f1; }
saver_up() { [ -n "$(saver_status)" ]; }
wait_for 10 saver_up || { cat "$work/xscreensaver.log"; fail "xscreensaver did not start"; }
# Locked: xscreensaver's status says LOCK (an atom's number) and its window covers the screen.
locked() { [ "$(saver_status)" = "$(xlsatoms -name LOCK | cut -f1)" ] && xdotool search --onlyvisible --class xscreensaver >/dev/null; }
# The program's windows that are viewable, the icon in the tray left out (the lock covers the tray).
shown_windows() { program_windows | awk '$6 == "IsViewable" && !($2 <= 64 && $3 <= 64)'; }

(cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
kel_pid=$!
wait_for 15 tray_icon || fail "icon not embedded"
service=(--dest=org.kelvorane.Kelvorane /org/kelvorane/Kelvorane)
# A request that the program answers from its event loop, after what it was asked before.
answered() { dbus-send --session --print-reply --reply-timeout=2000 "${service[@]}" org.freedesktop.DBus.Introspectable.Introspect >/dev/null; }
wait_for 5 answered || fail "the program takes no requests"
show_now() { (cd "$work/run" && timeout 10 "$program" --show) || fail "--show: exit status $?"; }

step "a lock that comes while the window shows hides it"
show_now
wait_for 5 window_at_rest || fail "--show did not show the window"
xscreensaver-command -lock >/dev/null
wait_for 10 locked || { cat "$work/xscreensaver.log"; fail "xscreensaver did not lock: status $(saver_status)"; }
wait_for 5 main_window_hidden || fail "the window stayed over the lock: $(main_window)"

step "while locked, --show shows nothing of the program"
show_now
answered
sleep 0.5  # a window that came would be mapped by now
[ -z "$(shown_windows)" ] || fail "shown over the lock: $(shown_windows)"
locked || fail "the lock went: status $(saver_status)"

step "once the lock is gone, --show shows the window (xscreensaver's status left behind counts for nothing)"
kill -TERM "$saver_pid"
wait_for 10 sh -c "! kill -0 $saver_pid 2>/dev/null" || fail "xscreensaver did not end"
show_now
wait_for 5 window_at_rest || fail "--show did not show the window after the lock"
end_program

echo "1 passed, 0 failed"
