# cmake -DBUILD=<build> -DNAME=<package name> -DNSI=<installer.nsi.in>
#       -DPROJECT_VERSION=<version> -P windows-package.cmake
# Installs the build into <build>/package/<name> (the portable folder), packs
# it as <name>.zip, and makes <name>-setup.exe from it with makensis.
set(out ${BUILD}/package)
set(folder ${out}/${NAME})
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${folder} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip ${NAME}
                WORKING_DIRECTORY ${out} COMMAND_ERROR_IS_FATAL ANY)

# The installer copies every file of the folder, and its uninstaller removes
# exactly those.
file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
list(SORT files)
set(install_lines)
set(uninstall_lines)
set(dirs)
set(current_dir "-")
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_dir "${dir}")
  string(REPLACE "/" "\\" windows_file "${file}")
  if(NOT dir STREQUAL current_dir)
    if(dir)
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${windows_dir}\"\n")
      list(APPEND dirs "${windows_dir}")
    else()
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\"\n")
    endif()
    set(current_dir "${dir}")
  endif()
  string(APPEND install_lines "  File \"${folder}/${file}\"\n")
  string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
foreach(dir IN LISTS dirs)
  string(APPEND uninstall_lines "  RMDir \"$INSTDIR\\${dir}\"\n")
endforeach()
set(KELVORANE_INSTALLER_FILES ${out}/installer-files.nsh)
set(KELVORANE_UNINSTALLER_FILES ${out}/uninstaller-files.nsh)
file(WRITE ${KELVORANE_INSTALLER_FILES} "${install_lines}")
file(WRITE ${KELVORANE_UNINSTALLER_FILES} "${uninstall_lines}")

set(KELVORANE_INSTALLER ${out}/${NAME}-setup.exe)
configure_file(${NSI} ${out}/installer.nsi @ONLY)
execute_process(COMMAND makensis -V2 -NOCD ${out}/installer.nsi COMMAND_ERROR_IS_FATAL ANY)
