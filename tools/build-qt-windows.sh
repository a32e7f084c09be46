#!/usr/bin/env bash
# Qt's base module for 64-bit Windows (MinGW-w64, POSIX threads), built from
# Debian's own source package at the version of the installed Qt, whose tools
# (moc, uic, rcc) it uses.
#
#   tools/build-qt-windows.sh DEST
#
# Puts the Qt into DEST and prints DEST. The first run builds it and keeps
# it, packed, in a cache outside the checkout ($KELVORANE_CACHE, else
# /var/cache/kelvorane for root, else ${XDG_CACHE_HOME:-~/.cache}/kelvorane),
# named after the Qt version, the compiler and the configure line; later runs
# only unpack it, and a DEST that already holds it is left alone.
set -euo pipefail

dest=$(realpath -m "${1:?usage: $0 DEST}")
jobs=${KELVORANE_QT_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
compiler=$("$triple-g++-posix" --version | head -n 1)

# The toolchain Qt is built with.
toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"

# Only what the program and its tests use: Core, Gui, Widgets and Test, the
# windows platform plug-in and the windowsvista style. Debian's source leaves
# out the tablet headers.
configure=(
  -release -shared -nomake examples -nomake tests
  -qt-host-path /usr -no-feature-tabletevent
  -no-opengl -no-dbus -no-feature-vulkan -no-feature-sql -no-feature-network
  -no-feature-printsupport -no-feature-concurrent -no-feature-xml
  -no-icu -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
  -no-feature-zstd -no-feature-brotli
)

key=$(printf '%s\n' "$qt_version" "$compiler" "${configure[*]}" "$toolchain" | sha256sum | cut -c 1-16)
name=qt-$(echo "$qt_version" | cut -d + -f 1)-$triple-$key

if [ -n "${KELVORANE_CACHE:-}" ]; then
  cache=$KELVORANE_CACHE
elif [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/kelvorane
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvorane
fi
archive=$cache/$name.tar.xz

if [ -f "$dest/.kelvorane-qt" ] && [ "$(cat "$dest/.kelvorane-qt")" = "$name" ]; then
  echo "$dest"
  exit 0
fi

build() {
  work=$(mktemp -d "$cache/$name.work.XXXXXX")
  trap 'rm -rf "$work"' EXIT

  # deb-src lines for the system's own suites, in a private apt state.
  local apt=$work/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial"
  sed -n 's/^Types: deb$/Types: deb-src/; /^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources \
    > "$apt/sources.list.d/debian-src.sources"
  local aptopts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o APT::Sandbox::User=root)
  apt-get "${aptopts[@]}" -q update >&2
  (cd "$work" && apt-get "${aptopts[@]}" -q source --download-only "qt6-base=$qt_version" >&2)
  dpkg-source --no-check -x "$work"/qt6-base_*.dsc "$work/src" >&2

  echo "$toolchain" > "$work/toolchain.cmake"
  local stage=$work/stage/$name
  mkdir -p "$work/build"
  local start=$SECONDS
  (cd "$work/build" &&
     "$work/src/configure" -prefix "$stage" "${configure[@]}" \
       -- -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$work/toolchain.cmake" \
          -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2 &&
     cmake --build . --parallel "$jobs" >&2 &&
     cmake --install . >&2)
  echo "Qt for Windows built in $((SECONDS - start)) s with $jobs jobs" >&2

  # The run-time needs no debug information.
  find "$stage" -name '*.dll' -exec "$triple-strip" --strip-unneeded {} +
  echo "$name" > "$stage/.kelvorane-qt"
  tar -C "$work/stage" -cJf "$work/$name.tar.xz" "$name"
  mv "$work/$name.tar.xz" "$archive"
}

if [ ! -f "$archive" ]; then
  mkdir -p "$cache"
  # One build at a time per cache.
  exec 9>"$cache/$name.lock"
  flock 9
  [ -f "$archive" ] || build
fi

rm -rf "$dest"
mkdir -p "$dest"
tar -C "$dest" --strip-components=1 -xJf "$archive"
echo "$dest"
