# A real X session for end-to-end tests and benchmarks: Xvfb at 1024 x 768,
# a session bus, a window manager (KEL_WM: openbox or xfwm4) and a
# notification area (KEL_TRAY: trayer; sni for a StatusNotifier host;
# xfce4-panel, seen as a StatusNotifier host, or xfce4-panel-xembed, seen as an
# XEmbed tray; lxqt-panel with its StatusNotifier plugin; none).
# Source it, then call start_session; everything started is stopped on exit.

session_pids=()
# KEL_SCALE=2: a screen of twice the size, which the program draws at twice
# the scale (QT_SCALE_FACTOR), so that it is 1024 x 768 to the program.
scale=${KEL_SCALE:-1}
[ "$scale" = 1 ] || export QT_SCALE_FACTOR=$scale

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

# Ends what the session started: SIGTERM, and SIGKILL for what is still
# running 5 s later (a window manager may ignore the first).
stop_session() {
  local pid deadline=$((SECONDS + 5))
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${session_pids[@]}"; do
    while running_pid "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  session_pids=()
}

# Alive, not a zombie waiting to be reaped.
running_pid() { [ -e "/proc/$1" ] && ! awk '{exit $3 != "Z"}' "/proc/$1/stat" 2>/dev/null; }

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
  Xvfb -displayfd 7 -screen 0 $((1024 * scale))x$((768 * scale))x24 -nolisten tcp -noreset 7>"$fifo" >"$work/xvfb.log" 2>&1 &
  session_pids+=($!)
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
  # A desktop has a session bus; without one, D-Bus clients would launch
  # their own and leave it running.
  start_bus || return 1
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
    xfce4-panel) start_xfce_panel "$work" ;;
    lxqt-panel) start_lxqt_panel "$work" ;;
    # The same panel, seen by the program only as an XEmbed tray: the program
    # gets a bus of its own, where no StatusNotifier watcher runs.
    xfce4-panel-xembed) start_xfce_panel "$work" && start_bus ;;
    none) ;;
  esac
}

# A session bus for what starts after it.
start_bus() {
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog) || { echo "no session bus"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  session_pids+=("${bus##*$'\n'}")
}

# start_retried NAME CHECK LOG COMMAND...: starts COMMAND in the background
# until CHECK succeeds within 8 s, three times at most; its pid is then in
# started_pid and among the session's.
start_retried() {
  local name=$1 check=$2 log=$3 attempt
  shift 3
  for attempt in 1 2 3; do
    "$@" >"$log" 2>&1 &
    started_pid=$!
    if wait_for 8 "$check"; then
      session_pids+=($started_pid)
      return 0
    fi
    echo "$name did not come up (try $attempt)"
    kill "$started_pid" 2>/dev/null || true
    wait "$started_pid" 2>/dev/null || true
  done
  return 1
}

# The XEmbed notification area: trayer in the bottom-right corner. Its panel
# shows at 0,0 first and moves to the corner a moment later; now and then it
# stays unmapped, and then a new trayer is started in its place.
start_trayer() {
  start_retried trayer trayer_in_place "$1/trayer.log" \
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 --SetDockType true ||
    { echo "trayer's panel: $(trayer_panel_state)"; return 1; }
}

trayer_panel_state() {
  local id
  id=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [ -n "$id" ] && xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Map State/ {m=$NF} END {print x, y, m}'
}

trayer_in_place() {
  [ "$(trayer_panel_state)" = "$((1024 * scale - 120)) $((768 * scale - 24)) IsViewable" ]
}

sni_watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher | grep -q "boolean true"
}

# A host has registered with the watcher: only then does a program show its
# item there.
sni_host_up() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered |
    grep -q "boolean true"
}

# A StatusNotifier-only notification area: a standalone host with its own
# watcher, as a bar along the bottom. Its pid is in sni_tray_pid. Now and then
# the host does not register; it is started again.
start_sni_tray() {
  start_retried "the StatusNotifier host" sni_host_up "$1/sni-tray.log" \
    gtk-sni-tray-standalone --bottom --end --watcher --size 24 || { cat "$1/sni-tray.log"; return 1; }
  sni_tray_pid=$started_pid
}

# xfce4-panel along the bottom with nothing but its notification area, which
# is an XEmbed tray and a StatusNotifier host (with its own watcher) at once.
start_xfce_panel() {
  local conf="$1/xfce-config/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$conf"
  cat >"$conf/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
  XDG_CONFIG_HOME="$1/xfce-config" /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$1/xfconfd.log" 2>&1 &
  session_pids+=($!)
  XDG_CONFIG_HOME="$1/xfce-config" xfce4-panel --disable-wm-check >"$1/xfce4-panel.log" 2>&1 &
  session_pids+=($!)
  wait_for 20 sni_host_up || { echo "xfce4-panel's notification area did not start"; cat "$1/xfce4-panel.log"; return 1; }
}

# lxqt-panel along the bottom with its StatusNotifier plugin (and its watcher).
start_lxqt_panel() {
  mkdir -p "$1/lxqt-config/lxqt"
  printf '%s\n' "panels=panel1" "" "[panel1]" "plugins=statusnotifier" "position=Bottom" "desktop=0" "" \
    "[statusnotifier]" "type=statusnotifier" >"$1/lxqt-config/lxqt/panel.conf"
  XDG_CONFIG_HOME="$1/lxqt-config" QT_QPA_PLATFORM=xcb lxqt-panel >"$1/lxqt-panel.log" 2>&1 &
  session_pids+=($!)
  wait_for 20 sni_host_up || { echo "lxqt-panel's StatusNotifier plugin did not start"; cat "$1/lxqt-panel.log"; return 1; }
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
  program_windows | awk -v w=$((265 * scale)) -v h=$((361 * scale)) '$2 == w && $3 == h {print $1, $4, $5, $6; found=1} END {exit !found}'
}

main_window_viewable() { main_window | grep -q IsViewable; }
# Shown and come to rest in the corner of the 1024 x 768 screen.
window_at_rest() { [ "$(main_window | awk '{print $2, $3, $4}')" = "$((751 * scale)) $((391 * scale)) IsViewable" ]; }
main_window_hidden() { ! main_window_viewable; }

click_icon() {
  local id x y w h
  read -r id x y w h < <(tray_icon)
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
