#!/usr/bin/env bash
# --help, --version and a wrong option of the Windows program, which has no
# console of its own, under Wine in an X session: redirected, the answer is in
# the file; started from a command prompt, it is in the prompt's console; with
# neither, it is a message box ("Kelvorane"), which OK closes.
# Usage: test_answer.sh BUILD_DIR ARTEFACT_DIR
set -euo pipefail
build=$(realpath "$1")
artefacts=$2
export KEL_TRAY=none
source "$(dirname "$0")/../e2e/xsession.sh"

wine_begin answer "$build"
cp "$build/tests/windows/answer_probe.exe" "$work/run/"
cd "$work/run"
start_session "$work"
wineserver -p
wine cmd /c exit >"$work/wineboot.log" 2>&1

step "redirected: standard output and error"
wine kelvorane.exe --version >"$work/out" 2>"$work/err" || fail "--version: exit status $?"
[ "$(tr -d '\r' <"$work/out")" = "Kelvorane 1.21" ] || fail "--version wrote: $(cat "$work/out")"
status=0
wine kelvorane.exe --bogus >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] && grep -q "Unknown option 'bogus'" "$work/err" ||
  fail "--bogus: exit status $status, wrote $(cat "$work/out") and $(cat "$work/err")"

# The probe under a terminal of its own, whose console the program finds
# (without the terminal's control sequences).
from_prompt() {
  script -qec "wine answer_probe.exe console $*" /dev/null </dev/null | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g'
}
step "from a command prompt: in its console"
answer=$(from_prompt --version)
grep -qx "Kelvorane 1.21" <<<"$answer" && grep -qx "exit 0" <<<"$answer" || fail "--version: $answer"
answer=$(from_prompt -style)
grep -q "kelvorane: Missing value after '-style'." <<<"$answer" && grep -qx "exit 2" <<<"$answer" ||
  fail "-style: $answer"

step "with neither: a message box"
# in_box ARGS EXPECTED_TEXT STATUS: the box, captioned Kelvorane, holds the text.
in_box() {
  local answer
  answer=$(wine answer_probe.exe box "$1" </dev/null | tr -d '\r')
  [ "$(head -c 16 <<<"$answer")" = "box Kelvorane: [" ] && grep -qF -- "$2" <<<"$answer" && grep -qx "exit $3" <<<"$answer" ||
    fail "$1: $answer"
}
in_box --version "[Kelvorane 1.21" 0
in_box --help "  --show         Shows the window" 0
in_box extra "kelvorane: Unexpected argument 'extra'." 2
echo "1 passed, 0 failed"
