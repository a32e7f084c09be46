#!/usr/bin/env bash
# Takes the screenshots in docs/ anew from the built program in a real X
# session: the window, the editor in Auto mode, the menu, the about box and the
# exit question. Usage: tools/screenshots.sh [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/e2e/test_accessible.sh "${1:-build/kelvorane}" docs
rm -f docs/accessible-failure.png
ls docs/kelvorane-*.png
