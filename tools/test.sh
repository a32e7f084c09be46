#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test through CTest:
# the normal build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-test-deps.sh

jobs=$(nproc)
run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run build
run build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKELVORANE_SANITIZE=ON -DKELVORANE_BENCH=OFF
CXX=clang++ run build-fuzz -DKELVORANE_APP=OFF -DKELVORANE_BENCH=OFF -DKELVORANE_FUZZ=ON
