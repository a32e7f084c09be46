#!/usr/bin/env bash
# The grid's widget tests on Wine's windows platform, with the style the
# program has there (its header draws the captions inside its margins), at
# 96, 144 and 192 dpi: each in a Wine prefix of its own, whose LogPixels is
# that dpi. Wine hands the program no QT_ variable of the Linux environment,
# so the platform is chosen in the prefix's own environment.
# Usage: test_dpi.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT
for dpi in 96 144 192; do
  export WINEPREFIX=$work/dpi$dpi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$build/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  "$build/wine-run.sh" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d windows /f >/dev/null
  echo "== $dpi dpi"
  "$build/wine-run.sh" "$build/tests/app/app_tests.exe" --gtest_filter='FitGrid.*:Locales/LocaleGrid.*'
  wineserver -k 2>/dev/null || true
  wineserver -w
done
