# Cross-building for 64-bit Windows with MinGW-w64 (POSIX threads, as the
# cross-built Qt uses), on a Debian machine:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKELVORANE_QT_PREFIX=<Qt for Windows>
# The programs built run under Wine (CTest starts them through it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVORANE_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${KELVORANE_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${KELVORANE_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${KELVORANE_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_STRIP ${KELVORANE_MINGW_TRIPLE}-strip REQUIRED)
find_program(CMAKE_OBJDUMP ${KELVORANE_MINGW_TRIPLE}-objdump)

find_program(KELVORANE_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVORANE_WINE})

# Qt for Windows (tools/build-qt-windows.sh prints where it is); the host's
# own Qt supplies moc, uic and rcc.
set(KELVORANE_QT_PREFIX "" CACHE PATH "Qt 6 built for x86_64-w64-mingw32")
set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine (its tools)")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")

set(CMAKE_FIND_ROOT_PATH /usr/${KELVORANE_MINGW_TRIPLE} ${KELVORANE_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
