#!/usr/bin/env bash
# The real program under sway, a wlroots compositor, with waybar's tray (a
# StatusNotifier host): the program runs through XWayland, its item reaches
# waybar, a primary click slides the window to its corner, where it stays and
# takes the keyboard (wlroots gives the input focus only to windows it
# manages), also over another XWayland program that has the focus (xlogo,
# tiled and full screen), and Esc hides it; a switch to another XWayland
# program hides it too. sway refuses to run headless as root: as root
# the test runs as the user kelvorane-test, which the test command's install
# step creates (skipped without it), with a /tmp and a network of its own:
# XWayland takes the first free display below 33, however many X servers the
# other tests run.
# Usage: test_sway.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
as_test_user "run sway" "$0" "$@"
e2e_begin sway "$@"

mkdir -p "$work/run" "$XDG_CONFIG_HOME/sway" "$XDG_CONFIG_HOME/waybar"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland
start_bus
# waybar along the bottom with nothing but its tray.
cat >"$XDG_CONFIG_HOME/waybar/config" <<'JSON'
{"position": "bottom", "height": 24, "modules-left": [], "modules-center": [], "modules-right": ["tray"]}
JSON
# Started by sway, with the session's WAYLAND_DISPLAY, which it keeps for the test.
cat >"$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
echo "export WAYLAND_DISPLAY=\$WAYLAND_DISPLAY SWAYSOCK=\$SWAYSOCK" >"$work/session.env.new"
mv "$work/session.env.new" "$work/session.env"
INSIDE
chmod +x "$work/inside.sh"
# The display XWayland took (the first free one): sway's own commands may
# start before it is known.
xwayland_display() {
  local pid args
  for pid in $(session_processes "$KEL_SESSION"); do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ]; then
      mapfile -d '' args <"/proc/$pid/cmdline"
      [[ ${args[1]:-} == :[0-9]* ]] && echo "${args[1]}"
      return
    fi
  done
  return 1
}
cat >"$XDG_CONFIG_HOME/sway/config" <<CONF
output HEADLESS-1 resolution 1024x768 position 0 0
xwayland force
bar {
  swaybar_command waybar
}
exec $work/inside.sh
CONF
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$XDG_CONFIG_HOME/sway/config" >"$work/sway.log" 2>&1 &
session_pids+=($!)
wait_for 20 test -s "$work/session.env" || { cat "$work/sway.log"; fail "sway did not start"; }
source "$work/session.env"
wait_for 10 xwayland_display || { cat "$work/sway.log"; fail "XWayland did not start"; }
DISPLAY=$(xwayland_display)
export DISPLAY
wait_for 10 xwininfo -root || { cat "$work/sway.log"; fail "XWayland did not come up at $DISPLAY"; }
wait_for 20 sni_host_up || { cat "$work/sway.log"; fail "waybar's tray did not register as a StatusNotifier host"; }

step "the program runs through XWayland, and its item reaches waybar's tray"
start_program_with_item

step "a primary click slides the window to its corner, where it stays and takes the keyboard; Esc hides it"
activate_item_to_rest
sleep 1  # a window that does not keep the keyboard hides again at once
window_at_rest || fail "the window did not stay: $(main_window)"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "again: it stays and takes the keyboard as the first time (Esc hides it)"
activate_item_to_rest
sleep 1
window_at_rest || fail "the window did not stay when shown again: $(main_window)"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window shown again"

# xlogo, another XWayland program, with sway's focus (tiled, then full
# screen): the window shown over it stays.
xlogo >/dev/null 2>&1 &
session_pids+=($!)
wait_for 5 xdotool search --onlyvisible --class xlogo || fail "xlogo did not start"
for layout in tiled "full screen"; do
  step "with xlogo $layout and focused, the window shown stays and takes the keyboard; Esc hides it"
  [ "$layout" = tiled ] || swaymsg '[class="XLogo"] fullscreen enable' >/dev/null
  swaymsg '[class="XLogo"] focus' >/dev/null
  wait_for 5 xlogo_focused || fail "xlogo did not get the focus: $(xdotool getwindowfocus getwindowname 2>&1)"
  activate_item_to_rest
  sleep 1
  window_at_rest || fail "the window did not stay over xlogo $layout: $(main_window)"
  xdotool key Escape
  wait_for 5 main_window_hidden || fail "Esc did not hide the window shown over xlogo $layout"
done

swaymsg '[class="XLogo"] fullscreen disable' >/dev/null

step "shown over xlogo, a switch to another XWayland program (xclock) hides it"
xclock >/dev/null 2>&1 &
session_pids+=($!)
wait_for 5 xdotool search --onlyvisible --class xclock || fail "xclock did not start"
swaymsg '[class="XLogo"] focus' >/dev/null
wait_for 5 xlogo_focused || fail "xlogo did not get the focus back: $(xdotool getwindowfocus getwindowname 2>&1)"
activate_item_to_rest
sleep 1
window_at_rest || fail "the window did not stay over xlogo beside xclock: $(main_window)"
swaymsg '[class="XClock"] focus' >/dev/null
wait_for 5 main_window_hidden || fail "a switch to xclock did not hide the window"

step "SIGTERM ends the program; the item goes"
end_program
unregistered() { [ -z "$(sni_items)" ]; }
wait_for 5 unregistered || fail "item left registered"

echo "1 passed, 0 failed"
