# A real X session for end-to-end tests and benchmarks: Xvfb at 1024 x 768,
# a session bus, a window manager (KEL_WM: openbox or xfwm4) and a
# notification area (KEL_TRAY: trayer, sni for a StatusNotifier host, none).
# Source it, then call start_session; everything started is stopped on exit.

session_pids=()

# What every end-to-end script starts with: a scratch directory $work, the
# program's pid in kel_pid (and a launcher in front of it, if any, in
# launcher), both ended on exit with the session; fail() keeps a screenshot
# NAME-failure.png in $artefacts and shows the program's log.
e2e_begin() {
  e2e_name=$1
  work=$(mktemp -d)
  kel_pid= launcher=
  trap e2e_end EXIT
}
e2e_end() {
  [ -n "$kel_pid" ] && kill -KILL "$kel_pid" 2>/dev/null
  [ -n "$launcher" ] && kill -KILL "$launcher" 2>/dev/null
  stop_session
  rm -rf "$work"
}
fail() {
  echo "FAIL: $*"
  mkdir -p "$artefacts"
  xwd -root -silent 2>/dev/null | convert xwd:- "$artefacts/$e2e_name-failure.png" 2>/dev/null || true
  program_windows || true
  cat "$work/kelvorane.log" 2>/dev/null || true
  exit 1
}
step() { echo "== $*"; }

stop_session() {
  local pid
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  session_pids=()
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

start_session() {
  local work=$1 fifo="$1/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp -noreset 7>"$fifo" >"$work/xvfb.log" 2>&1 &
  session_pids+=($!)
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
  # A desktop has a session bus; without one, D-Bus clients would launch
  # their own and leave it running.
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog) || { echo "no session bus"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  session_pids+=("${bus##*$'\n'}")
  local wm=${KEL_WM:-openbox}
  case "$wm" in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
  esac
  session_pids+=($!)
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || { echo "$wm did not start"; cat "$work/wm.log"; return 1; }
  case "${KEL_TRAY:-trayer}" in
    trayer) start_trayer "$work" ;;
    sni) start_sni_tray "$work" ;;
    none) ;;
  esac
}

# The XEmbed notification area: trayer in the bottom-right corner.
start_trayer() {
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
    >"$1/trayer.log" 2>&1 &
  session_pids+=($!)
  # Its panel shows at 0,0 first and moves to the corner a moment later.
  wait_for 10 trayer_in_place || { echo "trayer's panel did not come to its place"; return 1; }
}

trayer_in_place() {
  local id
  id=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [ -n "$id" ] && [ "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Map State/ {m=$NF} END {print x, y, m}')" = "904 744 IsViewable" ]
}

sni_watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher | grep -q "boolean true"
}

# A StatusNotifier-only notification area: a standalone host with its own
# watcher, as a bar along the bottom. Its pid is in sni_tray_pid.
start_sni_tray() {
  gtk-sni-tray-standalone --bottom --end --watcher --size 24 >"$1/sni-tray.log" 2>&1 &
  sni_tray_pid=$!
  session_pids+=($sni_tray_pid)
  wait_for 15 sni_watcher_up || { echo "the StatusNotifier watcher did not start"; cat "$1/sni-tray.log"; return 1; }
}

# The items registered with the watcher, one per line.
sni_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems |
    awk -F'"' '/string "/ {print $2}'
}

# The program's windows, one per line: id width height x y map-state.
program_windows() {
  local id
  for id in $(xwininfo -root -tree | awk '/\("kelvorane" "Kelvorane"\)/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
      /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State/ {m=$NF}
      END {print id, w, h, x, y, m}'
  done
}

# The icon embedded in the tray: "id x y w h" of a small viewable window.
tray_icon() {
  program_windows | awk '$6 == "IsViewable" && $2 <= 64 && $3 <= 64 && $2 > 1 {print $1, $4, $5, $2, $3; found=1} END {exit !found}'
}

# The main window (265 x 361): "id x y map-state".
main_window() {
  program_windows | awk '$2 == 265 && $3 == 361 {print $1, $4, $5, $6; found=1} END {exit !found}'
}

main_window_viewable() { main_window | grep -q IsViewable; }
# Shown and come to rest in the corner of the 1024 x 768 screen.
window_at_rest() { [ "$(main_window | awk '{print $2, $3, $4}')" = "751 391 IsViewable" ]; }
main_window_hidden() { ! main_window_viewable; }

click_icon() {
  local id x y w h
  read -r id x y w h < <(tray_icon)
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
