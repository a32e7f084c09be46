#!/usr/bin/env bash
# How long a slide takes under each window manager of the test sessions (and
# at twice the scale, and on two monitors), as the X server carries it out:
# the rise from the map at the screen's edge to the rest in the corner, and
# the dismissal from the first step down to the unmap. Every slide is also
# checked to end exactly at the resting place.
# Usage: bench/slide_figures.sh [PROGRAM [XMOVES]]   (SLIDES=100 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/kelvorane}
xmoves=${2:-$here/../build/tests/app/xmoves}
export SLIDES=${SLIDES:-100}
for desktop in KEL_WM=openbox KEL_WM=xfwm4 KEL_WM=fluxbox KEL_SCALE=2 KEL_SCREENS=two; do
  printf '%-16s ' "$desktop"
  env "$desktop" bash "$here/../tests/e2e/test_slide.sh" "$program" "$xmoves" "$(mktemp -d)/slide" 2>/dev/null | grep '^rise\|^FAIL\|^slide'
done
