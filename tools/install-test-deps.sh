#!/usr/bin/env bash
# Installs what building and running need, then the Debian packages that only
# the tests and the measurements need.
set -euo pipefail
cd "$(dirname "$0")"

bash install-deps.sh

packages=(
  # fuzzing and the sanitizer build
  clang libclang-rt-dev
  # the fault tests
  strace
  # checking the installed desktop entries and metainfo, building the .deb and
  # checking it
  desktop-file-utils appstream dpkg-dev file lintian
  # the desktop test sessions: X server, window managers, tray, X tools
  xvfb openbox xfwm4 fluxbox trayer xdotool x11-utils x11-apps x11-xserver-utils imagemagick dbus-x11
  # the sessions' window lists (tests/e2e/xwindows.py)
  python3-xlib
  # two monitors: an X server with the dummy video driver, split with xrandr
  xserver-xorg-core xserver-xorg-video-dummy
  # a Wayland session: mutter as a headless compositor, with XWayland
  mutter xwayland
  # what a screen reader reads: the accessibility bus and its Python client
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  # what a blind user hears: the Orca screen reader (its speech captured as text)
  orca
  # a StatusNotifier-only notification area and its watcher; xfce4-panel's,
  # which is both kinds; lxqt-panel's
  haskell-gtk-sni-tray-utils haskell-status-notifier-item-utils xfce4-panel lxqt-panel
  # a locked screen
  xscreensaver
  # sway with waybar's tray: a wlroots compositor, through XWayland
  sway waybar
  # GNOME Shell on Wayland, nested, with its AppIndicator extension as the
  # StatusNotifier host
  gnome-shell gnome-shell-extension-appindicator
  # KDE Plasma 5 on X11: kwin, plasmashell with its panel and tray, kded5
  plasma-workspace plasma-desktop kwin-x11 kded5
  # the peers measured in bench/
  gnome-clocks
  # the Windows build and its tests: MinGW-w64, GoogleTest's source, Wine, NSIS
  g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
)

bash apt-install.sh "${packages[@]}"

# sway refuses to run headless as root: its test runs as this user.
if ! id kelvorane-test >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin kelvorane-test
fi
