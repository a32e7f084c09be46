#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Idempotent: when everything is present it changes nothing and needs no network.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libxcb1-dev
  libxcb-xinput-dev libxcb-present-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing and the sanitizer build
  clang libclang-rt-dev
  # fonts the windows ask for (Liberation Sans Narrow stands in for Arial Narrow)
  fonts-liberation fonts-dejavu-core
  # the fault tests
  strace
  # checking the installed desktop entries and building the .deb
  desktop-file-utils dpkg-dev file
  # the desktop test sessions: X server, window managers, tray, X tools
  xvfb openbox xfwm4 fluxbox trayer xdotool x11-utils x11-apps x11-xserver-utils imagemagick dbus-x11
  # two monitors: an X server with the dummy video driver, split with xrandr
  xserver-xorg-core xserver-xorg-video-dummy
  # a Wayland session: mutter as a headless compositor, with XWayland
  mutter xwayland
  # what a screen reader reads: the accessibility bus and its Python client
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  # a StatusNotifier-only notification area and its watcher; xfce4-panel's,
  # which is both kinds; lxqt-panel's
  haskell-gtk-sni-tray-utils haskell-status-notifier-item-utils xfce4-panel lxqt-panel
  # the peers measured in bench/
  gnome-clocks
  # the text viewer the readme command starts
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
