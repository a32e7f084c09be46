#!/usr/bin/env bash
# Installs from the build tree into a scratch prefix, checks what a desktop
# needs is there and valid, starts the program as the desktop entry does, and
# builds the .deb from the same rules, which lintian must pass without an
# error or a warning.
# Usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/../e2e/xsession.sh"
session_begin
trap session_end EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix="$work/usr"
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log"
file -b "$prefix/bin/kelvorane" | grep -q ', stripped' || fail "installed with its debug information: $(file -b "$prefix/bin/kelvorane")"
metainfo=share/metainfo/org.example.kelvorane.metainfo.xml
for f in bin/kelvorane bin/kelvorane-desktop share/applications/org.example.kelvorane.desktop "$metainfo" \
  share/icons/hicolor/32x32/apps/kelvorane.png share/icons/hicolor/64x64/apps/kelvorane.png \
  share/doc/kelvorane/readme.txt share/doc/kelvorane/copyright share/doc/kelvorane/changelog.gz \
  share/man/man1/kelvorane.1.gz share/man/man1/kelvorane-desktop.1.gz; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
autostart="$prefix/etc/xdg/autostart/kelvorane.desktop"
[ -e "$autostart" ] || fail "no autostart entry under the prefix"
desktop-file-validate "$prefix/share/applications/org.example.kelvorane.desktop" "$autostart" || fail "invalid desktop entry"
# Software centres list the program from its metainfo: no error, warning or
# info may stand (pedantic notes may), it names the menu entry installed, and
# its release is the program's version.
appstreamcli validate --no-net "$prefix/$metainfo" >"$work/appstream.log" 2>&1 && ! grep -q '^[EWI]:' "$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "appstream metainfo"; }
id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$prefix/$metainfo")
[ -n "$id" ] && [ -e "$prefix/share/applications/$id" ] || fail "metainfo launches '$id', which is not installed"
version=$("$prefix/bin/kelvorane" --version)
grep -q "<release version=\"${version#Kelvorane }\"" "$prefix/$metainfo" || fail "metainfo's release is not $version"
grep -q '^Exec=kelvorane-desktop$' "$autostart" || fail "autostart does not start the program"

# Started as the menu and the session start it: a folder of its own in the data directory.
export QT_QPA_PLATFORM=offscreen
(cd / && exec "$prefix/bin/kelvorane-desktop") >"$work/run.log" 2>&1 &
pid=$!
data="$HOME/.local/share/Kelvorane"
for _ in $(seq 200); do [ -s "$data/Kelvorane.tab" ] && break; sleep 0.05; done
[ "$(stat -c %s "$data/Kelvorane.tab" 2>/dev/null)" = 1980 ] || fail "no table in $data"
cmp -s "$data/readme.txt" "$prefix/share/doc/kelvorane/readme.txt" || fail "readme not beside the table"
kill -TERM "$pid"
wait "$pid" || fail "exit status $? after SIGTERM"
pid=

(cd "$build" && cpack -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/kelvorane usr/bin/kelvorane-desktop usr/share/applications/org.example.kelvorane.desktop "usr/$metainfo" \
  etc/xdg/autostart/kelvorane.desktop usr/share/icons/hicolor/32x32/apps/kelvorane.png \
  usr/share/doc/kelvorane/readme.txt usr/share/man/man1/kelvorane.1.gz; do
  grep -q " \./$f\$" <<<"$contents" || fail "package lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "package does not depend on Qt"
# An administrator's edit of the autostart entry outlives an upgrade.
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/xdg/autostart/kelvorane.desktop ] || fail "conffiles: $(dpkg-deb -I "$deb" conffiles)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
echo "1 passed, 0 failed"
