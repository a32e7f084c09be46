#!/usr/bin/env bash
# Kills a save at every one of its system calls (strace injects SIGKILL there)
# and checks that the table file is then the old table or the new one, whole,
# and that the next save clears what the killed one left behind.
set -euo pipefail
helper=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir table
fail() { echo "FAIL: $*"; ls -la table; exit 1; }

"$helper" save table new 2>/dev/null && cp table/Kelvorane.tab new.bytes
"$helper" save table old 2>/dev/null && cp table/Kelvorane.tab old.bytes

calls=openat,write,fchmod,fsync,close,rename,unlink,unlinkat,getdents64
strace -o trace -e trace=$calls "$helper" save table new 2>/dev/null
cp old.bytes table/Kelvorane.tab

# Durability, on the real system calls of that save: the new file is created
# private (0600), written whole, given its final mode and synced, and only
# then renamed over the table; the directory is synced after the rename.
order=$(awk '
  /^write\(2, "saving/ { started = 1; next }
  !started { next }
  /^openat\(.*\.new-.*O_CREAT/ {
    if ($0 !~ /, 0600\) = [0-9]+$/) { print "new file not created 0600: " $0; exit }
    tmp = $NF; stage = "created"; next
  }
  stage == "created" && $0 ~ "^write\\(" tmp "," { written += $NF; next }
  stage == "created" && $0 ~ "^fchmod\\(" tmp "," { moded = 1; next }
  stage == "created" && $0 ~ "^fsync\\(" tmp "\\)" {
    if (written != 1980) { print "synced after " written " bytes"; exit }
    if (!moded) { print "synced before the final mode was set"; exit }
    stage = "synced"; next
  }
  /^rename\(/ {
    if (stage != "synced") { print "renamed before the new file was synced"; exit }
    stage = "renamed"; next
  }
  stage == "renamed" && /^openat\(.*O_DIRECTORY/ { dirfd = $NF; next }
  stage == "renamed" && dirfd != "" && $0 ~ "^fsync\\(" dirfd "\\)" { stage = "done"; next }
  END { if (stage == "done") print "ok"; else if (stage != "") print "stopped at: " stage }' trace)
[ "$order" = ok ] || fail "save order: ${order:-no save traced}"
echo "save order: written, mode set, synced, renamed, directory synced"

# The save's steps: every traced call after the marker, with its ordinal
# among all calls of that name.
steps=$(awk -v FS='(' '
  { name = $1; count[name]++ }
  /^write\(2, "saving/ { started = 1; next }
  started && name != "+++ exited with 0 +++" { print name, count[name] }' trace)
[ -n "$steps" ] || fail "no save steps traced"

killed=0
while read -r name ordinal; do
  cp old.bytes table/Kelvorane.tab
  status=0
  strace -o /dev/null -e trace=$calls -e inject="$name":signal=SIGKILL:when="$ordinal" \
    "$helper" save table new 2>/dev/null || status=$?
  if cmp -s table/Kelvorane.tab old.bytes; then
    state=old
  elif cmp -s table/Kelvorane.tab new.bytes; then
    state=new
  else
    fail "killed at $name #$ordinal: the table is neither the old nor the new one"
  fi
  echo "killed at $name #$ordinal (status $status): $state table on disk"
  killed=$((killed + 1))
  # the next save removes the new file the killed one left
  "$helper" save table again 2>/dev/null
  [ "$(ls table)" = Kelvorane.tab ] || fail "left behind: $(ls table | tr '\n' ' ')"
done <<<"$steps"
echo "$killed passed, 0 failed"
