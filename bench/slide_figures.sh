#!/usr/bin/env bash
# How long a slide takes under each window manager of the test sessions (and
# at twice the scale), as
# the X server carries it out: the rise from the map at the screen's edge to
# the rest in the corner, and the dismissal from the first step down to the
# unmap. Usage: bench/slide_figures.sh [PROGRAM [XMOVES]]   (SLIDES=50 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/kelvorane}
xmoves=${2:-$here/../build/tests/app/xmoves}
export SLIDES=${SLIDES:-50}
for desktop in KEL_WM=openbox KEL_WM=xfwm4 KEL_SCALE=2; do
  printf '%-14s ' "$desktop"
  env "$desktop" bash "$here/../tests/e2e/test_slide.sh" "$program" "$xmoves" "$(mktemp -d)/slide" 2>/dev/null | grep '^rise'
done
