#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test through CTest:
# the normal build (GCC), the same tests built by clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and the Windows build under Wine. Warnings are errors with
# both compilers.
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
run build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKELVORANE_SANITIZE=ON -DKELVORANE_BENCH=OFF
CXX=clang++ run build-fuzz -DKELVORANE_APP=OFF -DKELVORANE_BENCH=OFF -DKELVORANE_FUZZ=ON

# The Windows build: cross-compiled with MinGW-w64 against Qt built from
# Debian's source (once; later runs unpack it from the cache), its tests run
# under Wine with one server kept up for the whole run.
qt=$(bash tools/build-qt-windows.sh build-qt-windows)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKELVORANE_QT_PREFIX="$qt"
cmake --build build-windows -j "$jobs"
bash tools/wine.sh start build-windows
trap 'bash tools/wine.sh stop build-windows' EXIT
ctest --test-dir build-windows --output-on-failure -j "$jobs"
