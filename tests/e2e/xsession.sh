# A real X session for end-to-end tests and benchmarks: Xvfb at 1024 x 768
# (or two monitors, KEL_SCREENS=two), a session bus, a window manager
# (KEL_WM: openbox, xfwm4 or fluxbox) and a notification area (KEL_TRAY:
# trayer; sni for a StatusNotifier host; xfce4-panel, seen as a StatusNotifier
# host, or xfce4-panel-xembed, seen as an XEmbed tray; lxqt-panel with its
# StatusNotifier plugin; fluxbox for the one in fluxbox's toolbar; none).
# Source it, then call start_session; everything started is stopped on exit.

session_pids=()
xsession_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# KEL_SCALE=2: a screen of twice the size, which the program draws at twice
# the scale (QT_SCALE_FACTOR), so that it is 1024 x 768 to the program.
scale=${KEL_SCALE:-1}
[ "$scale" = 1 ] || export QT_SCALE_FACTOR=$scale

# The screen, and the primary monitor in it (width height x y). KEL_SCREENS=two:
# 1280 x 1024 on the left and the primary, 1920 x 1080, right of it at
# +1280+0, on an X server with the dummy video driver (Xvfb cannot split its
# screen into monitors).
if [ "${KEL_SCREENS:-one}" = two ]; then
  screen_w=3200 screen_h=1080
  read -r primary_w primary_h primary_x primary_y <<<"1920 1080 1280 0"
else
  screen_w=$((1024 * scale)) screen_h=$((768 * scale))
  read -r primary_w primary_h primary_x primary_y <<<"$screen_w $screen_h 0 0"
fi
# Where the window comes to rest: 8 px from the primary monitor's right edge
# and 16 px above its bottom edge, which each slide starts and ends at.
rest_x=$((primary_x + primary_w - (265 + 8) * scale))
rest_y=$((primary_y + primary_h - (361 + 16) * scale))
edge_y=$((primary_y + primary_h))

# in_own_tmp_and_network USER SCRIPT ARGS...: as root, runs the script again
# with a /tmp and a network of its own (as USER, unless that is empty), so
# that an X server that takes the first free display (XWayland under mutter
# or sway, which do not retry when another server binds it first) never
# meets the other tests' servers. Returns at once where not root, or inside.
# Inside, TMPDIR is that /tmp: a per-user TMPDIR outside (under /tmp, and
# closed to USER) is not there, and nothing written in it outlives the test.
in_own_tmp_and_network() {
  { [ "$(id -u)" = 0 ] && [ -z "${KEL_OWN_TMP:-}" ]; } || return 0
  local as=()
  [ -z "$1" ] || as=(setpriv --reuid="$1" --regid="$1" --clear-groups)
  shift
  # A checkout, build or artefact folder under /tmp stays in sight: its
  # top folder there is mounted again inside, from the /tmp outside.
  local keep=() path
  for path in "$xsession_dir" "$PWD" "$@"; do
    path=$(realpath -m -- "$path")
    case "$path" in /tmp/?*) keep+=("/tmp/$(cut -d/ -f3 <<<"$path")") ;; esac
  done
  exec env KEL_OWN_TMP=1 TMPDIR=/tmp KEL_KEEP_TMP="${keep[*]}" unshare --net --mount --propagation private \
    bash -c 'mount --bind /tmp /mnt && mount -t tmpfs -o mode=1777 tmpfs /tmp && mkdir -m 1777 /tmp/.X11-unix &&
      for p in $KEL_KEEP_TMP; do mkdir -p "$p" && mount --bind "/mnt${p#/tmp}" "$p" || exit 1; done && exec "$@"' bash "${as[@]}" bash "$@"
}

# as_test_user WHAT SCRIPT PROGRAM ARTEFACT_DIR: as root, runs the test script
# again as the user kelvorane-test (the test command's install step creates
# it; skipped without it, for WHAT), with a /tmp and a network of its own
# (in_own_tmp_and_network) and the artefact folder its own. Returns at once
# where not root, or inside.
as_test_user() {
  { [ "$(id -u)" = 0 ] && [ -z "${KEL_OWN_TMP:-}" ]; } || return 0
  id kelvorane-test >/dev/null 2>&1 || { echo "skipped: no user kelvorane-test to $1 as"; exit 77; }
  mkdir -p "$4"
  chown kelvorane-test: "$4"
  # The caller's TMPDIR is out of sight (and not the user's): its own /tmp serves.
  unset TMPDIR
  in_own_tmp_and_network kelvorane-test "${@:2}"
}

# What every script that starts processes begins with: a scratch directory
# $work that also holds the session's HOME, TMPDIR and XDG folders, so that
# nothing started writes into the user's home or the shared temporary
# folder. Everything started from here on
# carries the session's mark (KEL_SESSION) in its environment, daemons and
# what a bus starts included: session_end ends all of it, and a watchdog
# outside the script does the same when the script ends without it (killed,
# even by SIGKILL or a test runner's timeout).
session_begin() {
  # The canonical path, which the program reports as its current directory.
  work=$(mktemp -d) || return 1
  work=$(cd "$work" && pwd -P) || return 1
  export KEL_SESSION=$work HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/xdg-runtime" TMPDIR="$work/tmp"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  env -u KEL_SESSION setsid -f /usr/bin/python3 "$xsession_dir/session_watchdog.py" $$ \
    "$xsession_dir/xsession.sh" "$work" </dev/null >/dev/null 2>&1
}
session_end() {
  stop_session
  end_session_processes "$work"
  rm -rf "$work"
}

# The running processes that carry the mark MARK, one pid per line.
session_processes() {
  local pid
  for pid in $(grep -lzxF "KEL_SESSION=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
    if running_pid "$pid"; then echo "$pid"; fi
  done
}
# end_session_processes MARK: SIGTERM, and SIGKILL for what still runs 5 s later.
end_session_processes() {
  local pids deadline=$(($(now_us) + 5000000))
  pids=$(session_processes "$1")
  [ -z "$pids" ] && return 0
  kill $pids 2>/dev/null || true
  while [ -n "$(session_processes "$1")" ] && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.05; done
  pids=$(session_processes "$1")
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

# e2e_begin NAME PROGRAM ARTEFACT_DIR: what every end-to-end script starts
# with, after `set -euo pipefail` and sourcing this file: $program and
# $artefacts (made) as absolute paths, $here this folder, the session's
# beginning, the program's pid in kel_pid (and a launcher in front of it, if
# any, in launcher), both ended on exit with the session; fail() keeps a
# screenshot NAME-failure.png in $artefacts and shows the program's log.
e2e_begin() {
  e2e_name=$1 here=$xsession_dir
  if [ $# -ge 3 ]; then
    program=$(realpath "$2")
    mkdir -p "$3"
    artefacts=$(realpath "$3")
  fi
  session_begin
  kel_pid= launcher=
  trap e2e_end EXIT
}
e2e_end() {
  ours "$kel_pid" && kill -KILL "$kel_pid"
  ours "$launcher" && kill -KILL "$launcher"
  session_end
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

# stop_pids PID...: SIGTERM to those of them that are ours, and SIGKILL for
# what still runs 5 s later (a window manager may ignore the first, a panel
# caught while it comes up may not get to act on it); each is reaped, so
# that the wait never hangs on one that would not end.
stop_pids() {
  local pid deadline=$(($(now_us) + 5000000))
  for pid in "$@"; do
    if ours "$pid"; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "$@"; do
    while ours "$pid" && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.05; done
    if ours "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
}
# Ends what the session started.
stop_session() {
  stop_pids "${session_pids[@]}"
  session_pids=()
}

# Alive, not a zombie waiting to be reaped.
running_pid() { [ -e "/proc/$1" ] && ! awk '{exit $3 != "Z"}' "/proc/$1/stat" 2>/dev/null; }
# ours PID: running, and one of this session's. The shell reaps what it
# started as soon as it ends, and on a busy machine another program may get
# that number within seconds: a pid is signalled only while it is ours.
ours() {
  [ -n "$1" ] && running_pid "$1" && grep -qzxF "KEL_SESSION=$KEL_SESSION" "/proc/$1/environ" 2>/dev/null
}

# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
# wait_for SECONDS COMMAND...: polls until the command succeeds, for SECONDS
# (whole) at most; the budget is counted from now, not from the last tick of
# the shell's whole-second clock.
wait_for() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

start_session() {
  local work=$1 fifo="$1/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  if [ "${KEL_SCREENS:-one}" = two ]; then
    start_dummy_server "$work" "$fifo"
  else
    Xvfb -displayfd 7 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -noreset 7>"$fifo" >"$work/xvfb.log" 2>&1 &
    session_pids+=($!)
  fi
  local number
  read -r -t 20 number <"$fifo" || { echo "the X server did not start"; cat "$work"/x*.log; return 1; }
  export DISPLAY=":$number"
  [ "${KEL_SCREENS:-one}" = two ] && { split_monitors || return 1; }
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
  # A desktop has a session bus; without one, D-Bus clients would launch
  # their own and leave it running.
  start_bus || return 1
  local wm=${KEL_WM:-openbox}
  case "$wm" in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
    fluxbox) start_fluxbox "$work" ;;
    # KDE's, without compositing (the session has no GPU).
    kwin) KWIN_COMPOSE=N kwin_x11 --replace >"$work/wm.log" 2>&1 & ;;
  esac
  session_pids+=($!)
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || { echo "$wm did not start"; cat "$work/wm.log"; return 1; }
  case "${KEL_TRAY:-trayer}" in
    trayer) start_trayer "$work" ;;
    sni) start_sni_tray "$work" ;;
    xfce4-panel) start_xfce_panel "$work" ;;
    lxqt-panel) start_lxqt_panel "$work" ;;
    plasma) start_plasma "$work" ;;
    # The same panel, seen by the program only as an XEmbed tray: the program
    # gets a bus of its own, where no StatusNotifier watcher runs.
    xfce4-panel-xembed) start_xfce_panel "$work" && start_bus ;;
    # fluxbox's own, which comes with the window manager; the program waits
    # for an area that comes later anyway.
    fluxbox) ;;
    none) ;;
  esac
}


# An X server with the dummy video driver and no input devices of its own.
start_dummy_server() {
  cat >"$1/xorg.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $screen_w $screen_h
  EndSubSection
EndSection
CONF
  Xorg -displayfd 7 -config "$1/xorg.conf" -noreset -nolisten tcp -logfile "$1/xorg.log" 7>"$2" >"$1/xorg-out.log" 2>&1 &
  session_pids+=($!)
}

# The dummy output shows the whole screen (the pointer goes only where an
# output shows), and is the left monitor; the right one, the primary, is a
# monitor without an output of its own.
split_monitors() {
  xrandr --newmode "${screen_w}x${screen_h}" 200 "$screen_w" $((screen_w + 48)) $((screen_w + 80)) $((screen_w + 160)) \
      "$screen_h" $((screen_h + 3)) $((screen_h + 13)) $((screen_h + 31)) &&
    xrandr --addmode DUMMY0 "${screen_w}x${screen_h}" &&
    xrandr --fb "${screen_w}x${screen_h}" --output DUMMY0 --mode "${screen_w}x${screen_h}" --pos 0x0 &&
    xrandr --noprimary &&
    xrandr --setmonitor left 1280/338x1024/270+0+0 DUMMY0 >/dev/null &&
    xrandr --setmonitor '*right' "$primary_w/508x$primary_h/286+$primary_x+$primary_y" none >/dev/null ||
    { echo "the monitors could not be set up"; xrandr --listmonitors; return 1; }
}

# fluxbox with its toolbar, which holds its own notification area
# (KEL_TRAY=fluxbox), along the bottom on the right; without either when
# another area is used, so that it does not cover that one. Its settings go
# where it looks first, the session's ~/.fluxbox: when that folder is missing,
# fluxbox takes the start for a first one and writes its defaults over the
# settings it was given.
start_fluxbox() {
  local dir="$HOME/.fluxbox"
  mkdir -p "$dir"
  # A hidden toolbar's notification area still takes the icons: it is left
  # out when another area is used.
  local toolbar=false tools=clock
  [ "${KEL_TRAY:-trayer}" = fluxbox ] && toolbar=true tools="clock, systemtray"
  cat >"$dir/init" <<INIT
session.configVersion: 13
session.screen0.toolbar.visible: $toolbar
session.screen0.toolbar.placement: BottomRight
session.screen0.toolbar.widthPercent: 30
session.screen0.toolbar.tools: $tools
session.screen0.toolbar.autoHide: false
session.screen0.slit.placement: BottomLeft
session.screen0.workspaces: 1
session.menuFile: /dev/null
session.styleOverlay: $dir/overlay
session.keyFile: $dir/keys
session.appsFile: $dir/apps
INIT
  # No wallpaper: setting one needs a program that is not installed.
  echo "background: none" >"$dir/overlay"
  : >"$dir/keys"
  : >"$dir/apps"
  fluxbox -rc "$dir/init" >"$1/wm.log" 2>&1 &
}

# A session bus for what starts after it.
start_bus() {
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog --address="unix:dir=$XDG_RUNTIME_DIR") ||
    { echo "no session bus"; return 1; }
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
    stop_pids "$started_pid"
  done
  return 1
}

# The XEmbed notification area: trayer in the screen's bottom-right corner. Its panel
# shows at 0,0 first and moves to the corner a moment later; now and then it
# stays unmapped, and then a new trayer is started in its place.
start_trayer() {
  # With two monitors, on the right one (the primary), in the screen's corner.
  local monitor=()
  [ "${KEL_SCREENS:-one}" = two ] && monitor=(--monitor 1)
  start_retried trayer trayer_in_place "$1/trayer.log" \
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 --SetDockType true "${monitor[@]}" ||
    { echo "trayer's panel: $(trayer_panel_state)"; return 1; }
}

trayer_panel_state() { class_windows panel trayer | awk 'NR == 1 {print $4, $5, $6}'; }

trayer_in_place() {
  [ "$(trayer_panel_state)" = "$((screen_w - 120)) $((screen_h - 24)) IsViewable" ]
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

# KDE Plasma's panel along the bottom, as plasmashell lays it out the first
# time, with its system tray; kded5 holds the StatusNotifier watcher, which a
# Plasma session has it load. QtQuick draws in software (no GPU).
start_plasma() {
  kded5 >"$1/kded5.log" 2>&1 &
  session_pids+=($!)
  watcher_loaded() {
    dbus-send --session --print-reply --dest=org.kde.kded5 /kded org.kde.kded5.loadModule string:statusnotifierwatcher |
      grep -q "boolean true"
  }
  wait_for 20 watcher_loaded || { echo "kded5 did not load the StatusNotifier watcher"; cat "$1/kded5.log"; return 1; }
  QT_QUICK_BACKEND=software plasmashell --no-respawn >"$1/plasmashell.log" 2>&1 &
  session_pids+=($!)
  wait_for 40 sni_host_up || { echo "plasmashell's system tray did not start"; tail -20 "$1/plasmashell.log"; return 1; }
}

# Where the StatusNotifier host of the session draws the item's icon: the
# end of gtk-sni-tray's bar, the start of xfce4-panel's and lxqt-panel's;
# in Plasma's tray, among its own items and left of a clock of changing
# width, where the blue of the clock face is. Plasma's task manager left of
# the tray may show blue launchers too (a file manager's folder): the icon is
# the rightmost patch of blue (20 pixels or more, in columns with gaps of at
# most 3 pixels).
sni_icon_place() {
  case "${KEL_TRAY:-sni}" in
    sni) echo $((screen_w - 12)) $((screen_h - 12)) ;;
    xfce4-panel) echo 12 $((screen_h - 15)) ;;
    lxqt-panel) echo 14 $((screen_h - 18)) ;;
    plasma)
      xwd -root -silent | convert xwd:- -crop "${screen_w}x44+0+$((screen_h - 44))" +repage txt:- |
        awk -F'[:(), ]+' -v top=$((screen_h - 44)) -v w="$screen_w" '
          NR > 1 && $5 > 120 && $3 < 90 && $5 > $4 + 40 {n[$1]++; y[$1] += $2}
          END {
            for (x = w - 1; x >= 0; x--) {
              if (x in n) { gap = 0; count += n[x]; sx += x * n[x]; sy += y[x] }
              else if (count && ++gap > 3) { if (count >= 20) break; count = sx = sy = gap = 0 }
            }
            if (count < 20) exit 1
            printf "%d %d\n", sx / count, sy / count + top
          }' ;;
  esac
}
# The host has drawn it: a plain panel has few colours, the icon many.
sni_icon_drawn() {
  local x y
  read -r x y < <(sni_icon_place) || return 1
  [ "$(xwd -root -silent | convert xwd:- -crop 12x12+$((x - 6))+$((y - 6)) -format '%k' info:)" -gt 8 ]
}

# The viewable top-level windows, one id per line.
viewable_windows() { x_windows --top | awk '$6 == "IsViewable" {print $1}' | sort; }

# The program in $work/run (pid in kel_pid), once its item, titled Kelvorane,
# is registered with the watcher.
start_program_with_item() {
  (cd "$work/run" && exec "$program") >"$work/kelvorane.log" 2>&1 &
  kel_pid=$!
  wait_for 15 item_registered || fail "no item registered with the watcher"
  [ "$(sni_item props | sed -n 1p)" = Kelvorane ] || fail "item: $(sni_item props)"
}
# A primary click, as a host reports it, slides the window to rest in its corner.
activate_item_to_rest() {
  sni_item activate 1000 750
  wait_for 5 window_at_rest || fail "window not at rest in its corner: $(main_window)"
}

# Talks to the program's item as a host does (see sni_item.py).
sni_item() { /usr/bin/python3 "$xsession_dir/sni_item.py" "$@"; }
item_registered() { [ -n "$(sni_items)" ]; }

# The items registered with the watcher, one per line.
sni_items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems |
    awk -F'"' '/string "/ {print $2}'
}

# x_windows ARGS: the windows, as xwindows.py lists them (see there): a
# window that goes while they are looked at is left out, the others stay.
x_windows() { /usr/bin/python3 "$xsession_dir/xwindows.py" "$@"; }
# class_windows INSTANCE CLASS: the windows of that WM_CLASS, one per line:
# id width height x y map-state.
class_windows() { x_windows "$1" "$2"; }

# The program's windows, one per line: id width height x y map-state.
program_windows() { class_windows kelvorane Kelvorane; }

# The icon embedded in the tray: "id x y w h" of a small viewable window.
tray_icon() {
  program_windows | awk '$6 == "IsViewable" && $2 <= 64 && $3 <= 64 && $2 > 1 {print $1, $4, $5, $2, $3; found=1} END {exit !found}'
}

# The main window (265 x 361): "id x y map-state".
main_window() {
  program_windows | awk -v w=$((265 * scale)) -v h=$((361 * scale)) '$2 == w && $3 == h {print $1, $4, $5, $6; found=1} END {exit !found}'
}

main_window_viewable() { main_window | grep -q IsViewable; }
# Shown and come to rest in the corner of the primary monitor.
window_at_rest() { [ "$(main_window | awk '{print $2, $3, $4}')" = "$rest_x $rest_y IsViewable" ]; }

# at X Y [xdotool command...]: the pointer to a place in the window at rest,
# given in the window's own (unscaled) pixels.
at() { xdotool mousemove $((rest_x + $1 * scale)) $((rest_y + $2 * scale)) "${@:3}"; }
# window_shot FILE W H X Y: a picture of part of the window at rest, in its own pixels.
window_shot() { xwd -root -silent | convert xwd:- -crop $(($2 * scale))x$(($3 * scale))+$((rest_x + $4 * scale))+$((rest_y + $5 * scale)) +repage "$1"; }
main_window_hidden() { ! main_window_viewable; }
# window_pixel X Y: the colour of one pixel of the window at rest, in its own
# pixels, as "red green blue" from 0 to 255.
window_pixel() {
  xwd -root -silent | convert xwd:- -crop 1x1+$((rest_x + $1 * scale))+$((rest_y + $2 * scale)) +repage \
    -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# The editor panel is up, painted: its title bar's blue lies where the
# window's grey background is without it.
editor_shown() { window_pixel 240 100 | awk '{exit !($3 > 150 && $1 < 100)}'; }
# The two radio indicators, as pixels.
radio_pixels() { window_shot "$1" 12 30 206 101; }
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The radio indicators look like the reference (or, with "differ", unlike it);
# polled, since the window may still be painting.
radios_match() { radio_pixels "$work/radio-now.png" && same_pixels "$1" "$work/radio-now.png"; }
radios_differ() { radio_pixels "$work/radio-now.png" && ! same_pixels "$1" "$work/radio-now.png"; }
# A reference taken once painting has settled: two grabs in a row agree.
radios_settled() { radio_pixels "$work/radio-before.png" && sleep 0.1 && radio_pixels "$1" && same_pixels "$work/radio-before.png" "$1"; }

# SIGTERM ends the program within 10 s, with exit status 0.
end_program() {
  kill -TERM "$kel_pid"
  wait_for 10 sh -c "! kill -0 $kel_pid 2>/dev/null" || fail "SIGTERM did not end the program"
  wait "$kel_pid" || fail "exit status $?"
  kel_pid=
}

# The about box is up (or the test fails with MESSAGE); Return closes it.
about_open() { xdotool search --onlyvisible --name '^About\.\.\.$'; }
about_box_works() {
  wait_for 5 about_open || fail "$1"
  xdotool windowactivate --sync "$(about_open | head -1)" 2>/dev/null || true
  xdotool key Return
  wait_for 5 sh -c '! xdotool search --onlyvisible --name "^About\.\.\.$"' || fail "the about box stayed"
}

# Another program with the focus (xlogo at 100,100, 200 x 200): the window
# manager gives a new window the focus, and only then may the program's window
# be shown, or that focus change would dismiss it at once.
start_other_program() {
  xlogo -geometry 200x200+100+100 >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 5 xdotool search --onlyvisible --class xlogo || fail "xlogo did not start"
  xdotool search --onlyvisible --class xlogo windowactivate 2>/dev/null || true
  wait_for 5 xlogo_focused || fail "xlogo did not get the focus"
}
window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($(main_window | cut -d' ' -f1)))" ]; }
xlogo_focused() { xdotool getwindowfocus getwindowname | grep -qi xlogo; }

# A click on that program hides the window and leaves that program the focus.
click_other_program() {
  xdotool mousemove 200 200 click 1
  wait_for 5 main_window_hidden || fail "a click on another program did not hide the window"
  wait_for 5 xlogo_focused || fail "the focus is not with the program clicked on: $(xdotool getwindowfocus getwindowname 2>&1)"
}

# Another program activated without a click, as a keyboard switch does (the
# window manager's Alt+Tab, or _NET_ACTIVE_WINDOW from another client): only
# the program's deactivation can hide the window then, no press is seen.
activate_other_program() {
  wait_for 5 window_focused || fail "the window did not take the keyboard: $(xdotool getwindowfocus getwindowname 2>&1)"
  xdotool search --onlyvisible --class xlogo windowactivate 2>/dev/null || true
  wait_for 5 main_window_hidden || fail "activating another program did not hide the window (the focus is with $(xdotool getwindowfocus getwindowname 2>&1))"
  wait_for 5 xlogo_focused || fail "the focus is not with the program activated: $(xdotool getwindowfocus getwindowname 2>&1)"
}

# The window stays above others and off the taskbar and the pager.
window_states_right() {
  local id states s
  read -r id _ < <(main_window)
  states=$(xprop -id "$id" _NET_WM_STATE)
  for s in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
    grep -q "$s" <<<"$states" || fail "missing $s in $states"
  done
}

# try_click_icon BUTTON: clicks the icon in the tray, or fails when there is
# none for 5 s (the tray may be laying its icons out again, one came or went).
try_click_icon() {
  local id x y w h
  wait_for 5 tray_icon || return 1
  read -r id x y w h < <(tray_icon | sed -n 1p) || return 1
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
click_icon() { try_click_icon "$1" || fail "no icon in the tray to click: $(program_windows)"; }

# wine_begin NAME BUILD_DIR: e2e_begin for a Windows build: a Wine of its own
# (a prefix in the work folder, its server ended with the session) and the
# build's portable folder installed in $work/run.
wine_begin() {
  e2e_begin "$1"
  export WINEPREFIX="$work/wineprefix" HOME="$work/home" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINEPATH QT_PLUGIN_PATH
  trap wine_end EXIT
  mkdir -p "$HOME" "$WINEPREFIX" "$artefacts"
  cmake --install "$2" --prefix "$work/run" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
}
wine_end() {
  wineserver -k 2>/dev/null || true
  e2e_end
}
