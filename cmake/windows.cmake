# The Windows build, cross-compiled with cmake/mingw-w64.cmake: GoogleTest from
# Debian's source, the MinGW run-time DLLs, and CTest running the programs
# through Wine with a prefix of their own inside the build folder.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

enable_language(RC)

# The run-time DLLs every program (and Qt) links against.
set(KELVORANE_MINGW_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW run-time ${dll} was not found")
  endif()
  list(APPEND KELVORANE_MINGW_DLLS ${path})
endforeach()

# Where Wine looks for DLLs: the run-time's folders, and Qt's when there is one.
set(kel_wine_dirs)
foreach(dll IN LISTS KELVORANE_MINGW_DLLS)
  get_filename_component(dir ${dll} DIRECTORY)
  list(APPEND kel_wine_dirs ${dir})
endforeach()
if(KELVORANE_QT_PREFIX)
  list(APPEND kel_wine_dirs ${KELVORANE_QT_PREFIX}/bin)
endif()
list(REMOVE_DUPLICATES kel_wine_dirs)
list(TRANSFORM kel_wine_dirs PREPEND "Z:")
list(JOIN kel_wine_dirs "\\;" KELVORANE_WINEPATH)
# Qt's plug-ins (the platforms: windows, offscreen for the widget tests).
set(KELVORANE_WINE_QT_PLUGINS)
if(KELVORANE_QT_PREFIX)
  set(KELVORANE_WINE_QT_PLUGINS "Z:${KELVORANE_QT_PREFIX}/plugins")
endif()

# Every program CTest starts goes through this, in the build's own prefix.
# tools/wine.sh starts (and ends) a server for that prefix around a test run.
set(KELVORANE_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)

# GoogleTest built from Debian's source for the target (it names its targets
# GTest::gtest and GTest::gtest_main itself).
if(KELVORANE_TESTS)
  set(KELVORANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KELVORANE_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
