#!/usr/bin/env bash
# A Wine server for a Windows build's tests, kept running between them:
#   tools/wine.sh start BUILD_DIR   before ctest
#   tools/wine.sh stop BUILD_DIR    after it
# Without it every test starts Wine afresh, and a persistent server whose
# prefix was never set up can keep CTest waiting.
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
export WINEPREFIX=$build/wineprefix
case $action in
start)
  mkdir -p "$WINEPREFIX"
  wineserver -p
  "$build/wine-run.sh" cmd /c exit
  ;;
stop)
  wineserver -k 2>/dev/null || true
  wineserver -w
  ;;
*)
  echo "usage: $0 start|stop BUILD_DIR" >&2
  exit 2
  ;;
esac
