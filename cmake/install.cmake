# Installs the program like a desktop program, and packs the same as a .deb.
include(GNUInstallDirs)

# The autostart entry goes where sessions look for it, /etc/xdg/autostart, for
# a build configured with the prefix /usr (as the package is); otherwise it
# stays under the prefix (etc/xdg/autostart), so that --prefix and DESTDIR
# installs never write outside it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}")
  set(KELVORANE_AUTOSTART_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart)
else()
  set(KELVORANE_AUTOSTART_DIR ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
endif()

install(TARGETS kelvorane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/desktop/kelvorane-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/kelvorane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/kelvorane-autostart.desktop
        DESTINATION ${KELVORANE_AUTOSTART_DIR} RENAME kelvorane.desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/mainicon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME kelvorane.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/kelvorane64.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME kelvorane.png)
install(FILES ${PROJECT_SOURCE_DIR}/readme.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorane)
set(CPACK_PACKAGE_VENDOR "The Kelvorane Project")
set(CPACK_PACKAGE_CONTACT "Kelvorane developers <kelvorane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "World clock in the notification area")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
