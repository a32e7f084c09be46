#!/usr/bin/env bash
# Two copies saving into one directory for a few seconds while the file is read
# over and over: every read finds one whole table written by one of them.
set -euo pipefail
helper=$(realpath "$1")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
"$helper" save . start 2>/dev/null
"$helper" loop . A 3 &
a=$!
"$helper" loop . B 3 &
b=$!
reads=0 fromA=0 fromB=0
while kill -0 "$a" 2>/dev/null || kill -0 "$b" 2>/dev/null; do
  stamp=$("$helper" check Kelvorane.tab) || { echo "FAIL: read $reads found a broken table"; exit 1; }
  reads=$((reads + 1))
  case $stamp in A:*) fromA=$((fromA + 1)) ;; B:*) fromB=$((fromB + 1)) ;; esac
done
wait "$a" || { echo "FAIL: copy A failed"; exit 1; }
wait "$b" || { echo "FAIL: copy B failed"; exit 1; }
"$helper" check Kelvorane.tab >/dev/null || { echo "FAIL: final table broken"; exit 1; }
[ "$(ls)" = Kelvorane.tab ] || { echo "FAIL: files left: $(ls | tr '\n' ' ')"; exit 1; }
echo "$reads reads: $fromA of copy A's tables, $fromB of copy B's, none broken"
echo "1 passed, 0 failed"
