#!/usr/bin/env bash
# The real program in a Wayland session: mutter as a headless Wayland
# compositor (a virtual 1024 x 768 monitor) with XWayland, and a
# StatusNotifier host. The program runs through XWayland, its item reaches
# the host, a primary click slides the window to its corner (in XWayland's
# coordinates, as an override-redirect window), and Esc hides it.
# Usage: test_wayland.sh PROGRAM ARTEFACT_DIR
set -euo pipefail
# mutter numbers XWayland's display itself, counting up from 0, and gives up
# after 50 numbers in use: on a machine that runs that many X servers (a test
# run in parallel has dozens) it does not start. Where the privilege is there,
# the session gets a network namespace of its own, where the abstract sockets
# that X servers claim their numbers with are its own, and a socket directory
# of its own; everything it starts runs inside.
if [ -z "${KEL_OWN_X_SOCKETS:-}" ] && unshare --net --mount true 2>/dev/null; then
  exec env KEL_OWN_X_SOCKETS=1 unshare --net --mount \
    bash -c 'mount -t tmpfs -o mode=1777 x11-unix /tmp/.X11-unix && exec bash "$0" "$@"' "$0" "$@"
fi
source "$(dirname "$0")/xsession.sh"
in_own_tmp_and_network "" "$0" "$@"
e2e_begin wayland "$@"

mkdir -p "$work/run"
export XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
start_bus

# Started by mutter, with the session's DISPLAY, XAUTHORITY and
# WAYLAND_DISPLAY, which it keeps for the test; mutter runs as long as it
# does, and the session ends it.
cat >"$work/inside.sh" <<INSIDE
#!/usr/bin/env bash
printf 'export %s\n' "DISPLAY=\$DISPLAY" "XAUTHORITY=\$XAUTHORITY" "WAYLAND_DISPLAY=\$WAYLAND_DISPLAY" >"$work/session.env.new"
echo "kept_pid=\$\$" >>"$work/session.env.new"
mv "$work/session.env.new" "$work/session.env"
exec sleep infinity
INSIDE
chmod +x "$work/inside.sh"
# mutter gives XWayland the first display number that looks free, and ends
# when another X server (a parallel test's) binds that number's socket first
# ("Failed to bind X11 socket"); then it is started again.
mutter_settled() { [ -s "$work/session.env" ] || ! running_pid "$mutter_pid"; }
for attempt in 1 2 3; do
  mutter --headless --wayland --virtual-monitor 1024x768 --sm-disable -- "$work/inside.sh" >"$work/mutter.log" 2>&1 &
  mutter_pid=$!
  session_pids+=($mutter_pid)
  wait_for 20 mutter_settled || true
  [ -s "$work/session.env" ] && break
  wait "$mutter_pid" 2>/dev/null || true
  grep -q "Failed to bind X11 socket" "$work/mutter.log" || break
  echo "mutter's XWayland lost its display number to another X server (try $attempt)"
done
[ -s "$work/session.env" ] || { cat "$work/mutter.log"; fail "mutter did not start"; }
source "$work/session.env"
session_pids+=("$kept_pid")
wait_for 10 xwininfo -root || fail "XWayland did not come up at $DISPLAY"

step "under Wayland the program runs through XWayland, and its item reaches the host"
GDK_BACKEND=x11 start_sni_tray "$work"
start_program_with_item

step "a primary click slides the window to its corner; Esc hides it"
activate_item_to_rest
read -r id _ < <(main_window)
xwininfo -id "$id" | grep -q "Override Redirect State: yes" || fail "the window is not override-redirect"
xdotool key Escape
wait_for 5 main_window_hidden || fail "Esc did not hide the window"

step "SIGTERM ends it"
end_program
grep -q "Wayland\|cannot" "$work/kelvorane.log" && fail "the program complained: $(cat "$work/kelvorane.log")"

echo "1 passed, 0 failed"
