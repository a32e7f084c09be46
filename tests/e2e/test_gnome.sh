#!/usr/bin/env bash
# The real program under GNOME Shell 43 on Wayland, with its AppIndicator
# extension as the StatusNotifier host. The shell runs nested in an X server
# of its own, through which the user's clicks and keys reach it; the program
# runs through the shell's XWayland. "Kelvorane" chosen from the shell's menu
# for the icon slides the window in, which then takes the keys (Esc hides
# it); a double click slides it in as well; a click on the bare desktop, on
# the top bar or on another program hides it.
# The session has its own system bus, and a mount namespace in which
# /run/systemd is empty, so that the shell does without logind: it runs only
# where the test may make namespaces (as root), and is skipped elsewhere.
# Usage: test_gnome.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
artefacts=$2
source "$here/xsession.sh"
if [ -z "${KEL_OWN_TMP:-}" ] && { [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; }; then
  echo "skipped: the shell's session needs a mount namespace of its own (run as root)"
  exit 77
fi
# A TMPDIR under /tmp stays in sight inside (given as a path to keep).
in_own_tmp_and_network "" "$here/test_gnome.sh" "$program" "$artefacts" ${TMPDIR:+"$TMPDIR"}
mount -t tmpfs -o mode=755 tmpfs /run/systemd
e2e_begin gnome

mkdir -p "$work/run"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY
start_bus
# A system bus of the session's own, with nothing on it to start.
cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
system_bus=$(dbus-daemon --config-file="$work/system-bus.conf" --fork --print-address=1 --print-pid=1 --nosyslog) ||
  fail "no system bus"
export DBUS_SYSTEM_BUS_ADDRESS=${system_bus%%$'\n'*}
session_pids+=("${system_bus##*$'\n'}")

gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"

# The X server the shell draws into and gets the user's input through, and
# the shell in it at the same size.
mkfifo "$work/displayfd"
Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp -noreset 7>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
session_pids+=($!)
read -r -t 20 number <"$work/displayfd" || { cat "$work/xvfb.log"; fail "the X server did not start"; }
outer=":$number"
XDG_SESSION_TYPE=wayland MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 DISPLAY=$outer \
  gnome-shell --nested --wayland --sm-disable >"$work/gnome-shell.log" 2>&1 &
session_pids+=($!)

# The display and the key of the shell's XWayland, from its command line.
xwayland() {
  local pid args i
  for pid in $(session_processes "$KEL_SESSION"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ] || continue
    mapfile -d '' args <"/proc/$pid/cmdline"
    for i in "${!args[@]}"; do
      [ "${args[$i]}" = -auth ] && [[ ${args[1]:-} == :[0-9]* ]] && { echo "${args[1]} ${args[$((i + 1))]}"; return; }
    done
  done
  return 1
}
shell_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.gnome.Shell |
    grep -q "boolean true"
}
# The shell's first start may take long on a busy machine.
wait_for 120 shell_up || { cat "$work/gnome-shell.log"; fail "the shell did not start"; }
wait_for 60 xwayland || { cat "$work/gnome-shell.log"; fail "the shell's XWayland did not start"; }
read -r DISPLAY XAUTHORITY < <(xwayland)
export DISPLAY XAUTHORITY
wait_for 30 xwininfo -root || fail "XWayland did not come up at $DISPLAY"
wait_for 60 sni_host_up || { cat "$work/gnome-shell.log"; fail "the AppIndicator extension did not register as a host"; }

# The shell starts with its overview shown; the desktop is wanted.
shell_property() {
  dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Get \
    string:org.gnome.Shell "string:$1"
}
dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell org.freedesktop.DBus.Properties.Set \
  string:org.gnome.Shell string:OverviewActive variant:boolean:false >/dev/null
overview_gone() { shell_property OverviewActive | grep -q "boolean false"; }
wait_for 30 overview_gone || fail "the overview stayed"

# What the user sees and does, on the X server the shell runs in; a failure
# keeps what the user saw too.
user() { DISPLAY=$outer "$@"; }
shot() { user xwd -root -silent | convert xwd:- -crop "$1" +repage "$2"; }
eval "session_fail() $(declare -f fail | tail -n +2)"
fail() {
  mkdir -p "$artefacts"
  user xwd -root -silent 2>/dev/null | convert xwd:- "$artefacts/gnome-shell-failure.png" 2>/dev/null || true
  grep -v '^$' "$work/gnome-shell.log" | tail -15
  session_fail "$@"
}
# The box WxH+X+Y in which two pictures differ, within the part shot.
changed_box() {
  convert "$1" "$2" -compose difference -composite -threshold 8% -format '%@' info: | awk -F'[x+]' '$1 > 1 && $2 > 1'
}
click_at() { user xdotool mousemove "$1" "$2" click 1; }

step "the item is registered, with its tip and its menu, and the shell draws its icon in the top bar"
start_program_with_item
props=$(sni_item props)
[ "$(sed -n 2p <<<"$props")" = Kelvorane ] || fail "tip: $props"
[ "$(sni_item labels | tr '\n' '|')" = "Kelvorane|Readme.txt|About...|Exit...|" ] || fail "menu reads: $(sni_item labels | tr '\n' '|')"
# Where the shell draws the icon in the right half of the black top bar: the
# blue of the clock face.
icon_place() {
  shot 512x32+512+0 txt:- | awk -F'[:(), ]+' 'NR > 1 && $5 > 120 && $5 > $3 + 40 {n++; x += $1; y += $2}
    END {if (n < 20) exit 1; printf "%d %d\n", x / n + 512, y / n}'
}
wait_for 30 icon_place || fail "the shell drew no icon in the top bar"
read -r icon_x icon_y < <(icon_place)

# The shell's menu for the item: its box below the top bar, entries in the
# order of the program's menu, a quarter of the box each, looked for right of
# where the shell shows its notifications. A single click opens it once the
# time for a double click is over, but on a busy machine the shell now and
# then activates the item on a single click instead; the right button opens
# the same menu at once, and is what opens it here.
shell_menu_box= menu_area=254x400+770+32
open_shell_menu() {
  # Once the shell has drawn what came before (a window it just unmapped may
  # still be on the screen for a frame).
  settled() {
    shot "$menu_area" "$work/menu-before.png"
    shot "$menu_area" "$work/menu-again.png"
    [ -z "$(changed_box "$work/menu-before.png" "$work/menu-again.png")" ]
  }
  menu_open() {
    shot "$menu_area" "$work/menu-after.png"
    shell_menu_box=$(changed_box "$work/menu-before.png" "$work/menu-after.png")
    [ -n "$shell_menu_box" ] && [ "$(cut -dx -f2 <<<"${shell_menu_box%%+*}")" -gt 100 ]
  }
  wait_for 5 settled || fail "the screen below the icon does not settle"
  # The extension drops an item now and then just after it came (when
  # reading it fails: "While initalizing proxy" in its log), and the program
  # has it listed again; then the icon is clicked once it is back.
  local try
  for try in 1 2; do
    wait_for 30 icon_place || fail "the icon went from the top bar"
    user xdotool mousemove "$icon_x" "$icon_y" click 3
    wait_for 10 menu_open && break
    grep -q "While initalizing proxy" "$work/gnome-shell.log" && [ "$try" = 1 ] || fail "a click on the icon opened no menu"
    echo "the extension dropped the item; once more when it is back"
  done
  main_window_hidden || fail "a click on the icon slid the window in instead of opening the menu"
}
# choose N: the Nth entry of the shell's menu, clicked.
choose() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$shell_menu_box"
  sleep 0.3  # the menu takes clicks once it has come up
  click_at $((770 + x + w / 2)) $((32 + y + h * (2 * $1 - 1) / 8))
}
# Esc, and once more when the window stays: a key pressed just as the
# program gives the focus again after the slide may go to the shell, but one
# that never reaches the window is the fault.
esc_hides() {
  user xdotool key Escape
  wait_for 3 main_window_hidden && return
  user xdotool key Escape
  wait_for 5 main_window_hidden ||
    fail "Esc did not reach the window $1 (the shell kept the keys; $(xprop -root _NET_ACTIVE_WINDOW), X focus $(xdotool getwindowfocus 2>&1))"
}

step "Kelvorane from the shell's menu slides the window in, and it takes the keys (Esc hides it)"
for attempt in 1 2; do
  open_shell_menu
  choose 1
  wait_for 5 window_at_rest || fail "window not at rest in its corner: $(main_window)"
  # Off the taskbar and the pager; Mutter shows an override-redirect window
  # above the others without saying so in its states.
  states=$(xprop -id "$(main_window | cut -d' ' -f1)" _NET_WM_STATE)
  [[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* ]] || fail "states: $states"
  esc_hides "opened from the shell's menu (time $attempt)"
done

step "a double click slides it in too; Esc hides it"
user xdotool mousemove "$icon_x" "$icon_y" click --repeat 2 --delay 80 1
wait_for 5 window_at_rest || fail "a double click did not slide the window in: $(main_window)"
esc_hides "opened by a double click"

step "a click on the bare desktop hides it, and one on the top bar"
for place in "300 400" "300 12"; do
  open_shell_menu
  choose 1
  wait_for 5 window_at_rest || fail "window not at rest in its corner: $(main_window)"
  click_at $place
  wait_for 5 main_window_hidden || fail "a click at $place did not hide the window"
done

step "a click on another program hides it and gives that program the focus; so does activating it"
start_other_program
open_shell_menu
choose 1
wait_for 5 window_at_rest || fail "window not at rest in its corner: $(main_window)"
click_at 200 200
wait_for 5 main_window_hidden || fail "a click on another program did not hide the window"
wait_for 5 xlogo_focused || fail "the focus is not with the program clicked on: $(xdotool getwindowfocus getwindowname 2>&1)"
sleep 0.5  # see activate_other_program
open_shell_menu
choose 1
wait_for 5 window_at_rest || fail "window not at rest in its corner: $(main_window)"
activate_other_program

step "About... from the shell's menu opens the about box"
open_shell_menu
choose 3
about_box_works "no about box from the shell's menu"

step "SIGTERM ends it and the item goes"
end_program
unregistered() { [ -z "$(sni_items)" ]; }
wait_for 5 unregistered || fail "item left registered"

echo "1 passed, 0 failed"
