#!/usr/bin/env bash
# What a Windows user downloads, checked on Linux: the portable zip holds the
# program with every DLL it needs and its plug-ins, all stripped; the
# installer, run under Wine, puts the program and its Start menu entry in
# place, and its uninstaller takes them away again and leaves the table. An
# install over a running copy, and the uninstaller, first close it as any
# close request does.
# Usage: test_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all HOME="$work/home"
# No Mono or Gecko installers, and no Linux menu entries for the shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WINEPATH
trap 'wineserver -k 2>/dev/null || true; [ -z "${xvfb:-}" ] || kill "$xvfb"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do "${@:2}" && return 0; sleep 0.1; done
  return 1
}
# Everything started under Wine has ended (a copy the installer did not close
# would keep the server up).
wine_done() { timeout 60 wineserver -w || fail "$1"; }
triple=x86_64-w64-mingw32

cmake --build "$build" --target windows-package >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "packaging"; }
zip=$(ls "$build"/package/*.zip)
setup=$(ls "$build"/package/*-setup.exe)

step() { echo "== $*"; }

step "the zip: the program, the DLLs, the plug-ins and the readme, in one folder"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
folder=$(ls -d "$work"/zip/*)
for f in kelvorane.exe readme.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
  libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [ -f "$folder/$f" ] || fail "the zip lacks $f"
done

# Every DLL a binary imports is in the folder or is one of Windows' own.
windows_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | advapi32.dll | comdlg32.dll | \
      winmm.dll | imm32.dll | dwmapi.dll | uxtheme.dll | shlwapi.dll | version.dll | ws2_32.dll | winspool.drv | \
      wtsapi32.dll | shcore.dll | d3d9.dll | d3d11.dll | dxgi.dll | dwrite.dll | d2d1.dll | mpr.dll | userenv.dll | \
      netapi32.dll | setupapi.dll | authz.dll | bcrypt.dll | comctl32.dll | msvcrt.dll | api-ms-win-*.dll) return 0 ;;
  esac
  return 1
}
while IFS= read -r -d '' binary; do
  "$triple-objdump" -h "$binary" | grep -q '\.debug_' && fail "not stripped: ${binary#"$folder"/}"
  for dll in $("$triple-objdump" -p "$binary" | awk '/DLL Name:/ {print $3}'); do
    [ -f "$folder/$dll" ] || windows_dll "$dll" || fail "${binary#"$folder"/} needs $dll, which is not in the zip"
  done
done < <(find "$folder" \( -name '*.exe' -o -name '*.dll' \) -print0)

step "the installer: the program for this user, a Start menu entry, no start at login unless chosen"
wine "$setup" /S
wine_done "the installer did not end"
local_app="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Kelvorane"
roaming="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows"
[ -f "$local_app/kelvorane.exe" ] || fail "the program is not in $local_app"
diff -r "$folder" "$local_app" --exclude uninstall.exe >"$work/diff.log" || { cat "$work/diff.log"; fail "installed files differ from the zip"; }
[ -f "$roaming/Start Menu/Programs/Kelvorane.lnk" ] || fail "no Start menu entry"
# The folder is StartUp under Wine, Startup on Windows.
startup=$(find "$roaming/Start Menu/Programs" -mindepth 1 -maxdepth 1 -type d -iname startup)
[ -n "$startup" ] || fail "no Startup folder in $roaming/Start Menu/Programs"
login_links() { find "$startup" -maxdepth 1 -iname kelvorane.lnk | grep .; }
! login_links || fail "starts at login without being asked to: $(login_links)"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvorane' /v UninstallString \
  | grep -q 'uninstall.exe' || fail "not listed among the installed programs"

# The installed program, started in its folder as its shortcut starts it, on
# an X server of its own; it is up once it has made its table.
Xvfb -displayfd 5 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
start_program() {
  rm -f "$local_app/Kelvorane.tab"
  (cd "$local_app" && DISPLAY=:$(cat "$work/display") exec wine kelvorane.exe) >>"$work/program.log" 2>&1 &
  program=$!
  table_made() { [ "$(stat -c %s "$local_app/Kelvorane.tab" 2>/dev/null)" = 1980 ]; }
  wait_for 60 table_made || fail "the installed program did not start: $(cat "$work/program.log")"
}
closed_cleanly() {
  local status=0
  wait "$program" || status=$?
  [ "$status" = 0 ] || fail "the running copy ended with status $status, not as a close request ends it"
}

step "an install over a running copy closes it first, and puts the same files in place"
start_program
wine "$setup" /S
wine_done "the installer left the running copy"
closed_cleanly
diff -r "$folder" "$local_app" --exclude uninstall.exe --exclude Kelvorane.tab >"$work/diff.log" || { cat "$work/diff.log"; fail "installed files differ from the zip"; }

step "a hung copy: a silent uninstall asks nothing of any copy, touches nothing and gives up within seconds"
start_program
(exec wine "$build/tests/windows/hung_copy.exe" "Z:$work/hung-ready") >>"$work/hung.log" 2>&1 &
hung=$!
wait_for 30 test -e "$work/hung-ready" || fail "the hung copy did not start: $(cat "$work/hung.log")"
before=$(date +%s)
# Run where it is (not as a copy of itself in the temporary folder), so that
# it is waited for.
timeout 60 wine "$local_app/uninstall.exe" /S "_?=$(winepath -w "$local_app")" || true
took=$(($(date +%s) - before))
[ "$took" -le 15 ] || fail "the uninstaller gave up only after $took s"
kill -0 "$program" 2>/dev/null || fail "the healthy copy was closed although the uninstall was cancelled"
[ -f "$local_app/kelvorane.exe" ] && [ -f "$local_app/uninstall.exe" ] || fail "the cancelled uninstall took files"
kill "$hung" 2>/dev/null || true
wine taskkill /f /im hung_copy.exe >/dev/null 2>&1 || true
wait "$hung" 2>/dev/null || true
# The healthy copy is ended as the next step's uninstaller ends it.
wine "$local_app/uninstall.exe" /S
wine_done "the uninstaller left the running copy"
closed_cleanly
wine "$setup" /S
wine_done "the installer did not end"

step "the uninstaller closes the running copy; everything installed goes, the user's table stays"
start_program
# As "Start at login" puts it.
cp "$roaming/Start Menu/Programs/Kelvorane.lnk" "$startup/Kelvorane.lnk"
wine "$local_app/uninstall.exe" /S
wine_done "the uninstaller left the running copy"
closed_cleanly
[ -f "$local_app/Kelvorane.tab" ] || fail "the uninstaller took the table"
left=$(cd "$local_app" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./Kelvorane.tab " ] || fail "left behind: $left"
[ ! -e "$roaming/Start Menu/Programs/Kelvorane.lnk" ] || fail "the Start menu entry stayed"
! login_links || fail "the start at login stayed: $(login_links)"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvorane' >/dev/null 2>&1; then
  fail "still listed among the installed programs"
fi
echo "1 passed, 0 failed"
