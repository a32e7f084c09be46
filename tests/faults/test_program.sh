#!/usr/bin/env bash
# The real program, off screen, against table files that are not what they
# seem, a file-size limit, signals during start-up, and desktops it cannot
# reach. Each case starts the program in a directory of its own, waits for
# what it reports on standard error, sends SIGTERM and checks that it ends
# cleanly, leaving the files as they were.
# Usage: test_program.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/../e2e/xsession.sh"
session_begin
pid=
cleanup() {
  if ours "$pid"; then kill -KILL "$pid"; fi
  session_end
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
passed=0
fail() {
  echo "FAIL: $case: $*"
  cat "$run/log" 2>/dev/null || true
  exit 1
}

# new_case NAME: a fresh current directory for the program.
new_case() {
  case=$1
  run="$work/$case"
  mkdir -p "$run" "$XDG_CONFIG_HOME"
  rm -rf "$XDG_CONFIG_HOME/Quobble"
  echo "== $case"
}
# start [PREFIX...]: runs the program (behind PREFIX, such as a limit) in $run.
start() {
  (cd "$run" && exec "$@" "$program") >"$run/log" 2>&1 &
  pid=$!
}
reported() { grep -qF "kelvorane: $1" "$run/log"; }
running() { kill -0 "$pid" 2>/dev/null; }
gone() { ! running; }
# Waits for the report, checks the program is alive, ends it with SIGTERM.
expect_report_then_term() {
  wait_for 20 reported "$1" || fail "no report \"$1\""
  sleep 0.3
  running || fail "the program died after \"$1\""
  kill -TERM "$pid"
  wait_for 10 gone || fail "SIGTERM did not end the program"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "exit status $status"
  passed=$((passed + 1))
}

new_case fifo_is_never_waited_on
mkfifo -m 444 "$run/Kelvorane.tab"
start
expect_report_then_term "File access denied"
[ -p "$run/Kelvorane.tab" ] || fail "the FIFO was replaced"

new_case link_to_a_device_is_never_replaced
if mknod "$run/null" c 1 3 2>/dev/null; then target=null; else target=/dev/null; fi
ln -s "$target" "$run/Kelvorane.tab"
start
expect_report_then_term "File access denied"
[ -c "$run/Kelvorane.tab" ] && [ "$(readlink "$run/Kelvorane.tab")" = "$target" ] || fail "the link or its device changed"
[ "$(find "$run" -type f ! -name log)" = "" ] || fail "files left: $(ls "$run")"

new_case signal_ends_a_start_up_box
head -c 100 /dev/zero >"$run/Kelvorane.tab"
start
expect_report_then_term "Read beyond end of file"
cmp -s "$run/Kelvorane.tab" <(head -c 100 /dev/zero) || fail "the table changed"
grep -q '^"Hour24"=dword:00000001$' "$XDG_CONFIG_HOME/Quobble/Kelvorane.reg" || fail "start-up did not go on to the settings"

# The limit's signal would kill the program; it is turned into an error. The
# signal is reset to its default here, whatever the test runner set.
new_case file_size_limit_is_a_full_disk
start env --default-signal=XFSZ bash -c 'ulimit -f 1 && exec "$0"'
expect_report_then_term "Disk full"
[ "$(ls "$run")" = log ] || fail "files left: $(ls "$run")"

# expect_refusal MESSAGE ENV...: started in that environment, the program says
# why in one line and ends with status 1, without Qt's abort.
expect_refusal() {
  local message=$1 status=0
  shift
  (cd "$run" && exec env "$@" "$program") >"$run/log" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "exit status $status"
  [ "$(cat "$run/log")" = "kelvorane: $message" ] || fail "said: $(cat "$run/log")"
  passed=$((passed + 1))
}

new_case no_display
expect_refusal "cannot connect to a graphical desktop (DISPLAY is not set)" -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=

new_case display_that_does_not_answer
expect_refusal "cannot connect to the graphical desktop at DISPLAY=:9876" -u WAYLAND_DISPLAY DISPLAY=:9876 QT_QPA_PLATFORM=

new_case wayland_asked_for_without_its_plugin
if ls /usr/lib/*/qt6/plugins/platforms/libqwayland* >/dev/null 2>&1; then
  echo "skipped: Qt's Wayland support is installed here"
else
  expect_refusal "cannot connect to a graphical desktop (Qt's Wayland support is not installed and DISPLAY is not set)" \
    -u DISPLAY QT_QPA_PLATFORM=wayland
  # With an X server it runs through it instead. The program's first look at
  # the display is the server's only client: without -noreset the server
  # resets when it goes, and refuses the program's next connection now and then.
  mkfifo "$work/displayfd"
  Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp -noreset 7>"$work/displayfd" >/dev/null 2>&1 &
  session_pids+=($!)
  read -r number <"$work/displayfd"
  start env QT_QPA_PLATFORM=wayland DISPLAY=":$number"
  expect_report_then_term "Qt's Wayland support is not installed; using X11 (XWayland) at DISPLAY=:$number"
  [ -s "$run/Kelvorane.tab" ] || fail "start-up did not go on"
fi

echo "$passed passed, 0 failed"
