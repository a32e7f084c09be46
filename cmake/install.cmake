# Installs the program like a desktop program, and packs the same as a .deb.
include(GNUInstallDirs)

# The autostart entry goes where sessions look for it, /etc/xdg/autostart,
# when installing to the prefix /usr (as the package does, whatever prefix the
# build was configured with); otherwise it stays under the prefix
# (etc/xdg/autostart), so that --prefix and DESTDIR installs never write
# outside it. The prefix is the one given at install time.
if(IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}")
  set(KELVORANE_AUTOSTART_DIR ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
else()
  set(KELVORANE_AUTOSTART_DIR /etc/xdg/autostart)
endif()

install(TARGETS kelvorane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/desktop/kelvorane-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})
# The menu entry's file name is the program's AppStream id (reverse DNS of
# its home page), as software centres and desktops want it.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/org.example.kelvorane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The AppStream metainfo, which software centres list the program by, with
# the project's version as its release.
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/org.example.kelvorane.metainfo.xml.in
               org.example.kelvorane.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.example.kelvorane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(CODE "
  set(dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart\")
  if(CMAKE_INSTALL_PREFIX STREQUAL /usr OR IS_ABSOLUTE \"${CMAKE_INSTALL_SYSCONFDIR}\")
    set(dir ${KELVORANE_AUTOSTART_DIR})
  endif()
  file(INSTALL DESTINATION \"\${dir}\" TYPE FILE RENAME kelvorane.desktop
       FILES \"${PROJECT_SOURCE_DIR}/resources/desktop/kelvorane-autostart.desktop\")")
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/mainicon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME kelvorane.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/kelvorane64.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME kelvorane.png)
install(FILES ${PROJECT_SOURCE_DIR}/readme.txt ${PROJECT_SOURCE_DIR}/resources/package/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages and the changelog, compressed as Debian keeps them (-n: no
# name or time stamp, so that the same source packs the same bytes).
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.in changelog @ONLY)
set(packed)
foreach(page IN ITEMS man/kelvorane.1 man/kelvorane-desktop.1 changelog)
  if(page MATCHES "^man/")
    set(source ${PROJECT_SOURCE_DIR}/resources/${page})
  else()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${page})
  endif()
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/packed/${page}.gz)
  cmake_path(GET gz PARENT_PATH dir)
  add_custom_command(OUTPUT ${gz} COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${gz} DEPENDS ${source} VERBATIM)
  list(APPEND packed ${gz})
endforeach()
add_custom_target(packed-docs ALL DEPENDS ${packed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packed/man/kelvorane.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packed/man/kelvorane-desktop.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packed/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# dpkg keeps an administrator's edit of a file under /etc across upgrades only
# when the package lists it as a conffile.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/control/conffiles "${KELVORANE_AUTOSTART_DIR}/kelvorane.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorane)
set(CPACK_PACKAGE_VENDOR "The Kelvorane Project")
set(CPACK_PACKAGE_CONTACT "Kelvorane developers <kelvorane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "World clock in the notification area")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/resources/package/description.txt)
# A Debian package installs under /usr, whichever prefix the build is for.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
