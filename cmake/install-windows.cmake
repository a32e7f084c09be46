# The program is one of Windows' GUI subsystem (no console window), with its
# icon for Explorer and the Start menu.
set_target_properties(kelvorane PROPERTIES WIN32_EXECUTABLE ON)
target_sources(kelvorane PRIVATE ${PROJECT_SOURCE_DIR}/resources/windows/kelvorane.rc)

# What a Windows user gets: one folder with the program, the Qt and MinGW
# run-time DLLs, the windows platform and windowsvista style plug-ins (Qt
# looks for them in the program's folder) and the readme, all stripped.
# `cmake --build <build> --target windows-package` makes the portable zip and
# the installer from it.
install(TARGETS kelvorane RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              ${KELVORANE_MINGW_DLLS}
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES ${PROJECT_SOURCE_DIR}/readme.txt DESTINATION .)
install(CODE "
  file(GLOB_RECURSE kel_binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\"
                                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
  foreach(binary IN LISTS kel_binaries)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
")

set(KELVORANE_PACKAGE_NAME kelvorane-${PROJECT_VERSION}-windows-x64)
add_custom_target(windows-package
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DNAME=${KELVORANE_PACKAGE_NAME}
          -DNSI=${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi.in
          -DPROJECT_VERSION=${PROJECT_VERSION}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake
  DEPENDS kelvorane
  COMMENT "The portable zip and the installer in ${PROJECT_BINARY_DIR}/package"
  VERBATIM)
