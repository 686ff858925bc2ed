# The Windows zip (docs/windows.md): `cpack -G ZIP` in the build folder makes
# tamselgp-<version>-windows-x86_64.zip, one folder holding tamselgp.exe and tamselgp-cli.exe with the Qt and
# runtime DLLs, platforms/ and styles/ beside them (cmake/WindowsRuntime.cmake), so it runs from wherever it
# is unpacked; and the texts: the README, the Windows notes, our copyright and the notices of what we ship.
# Included by cmake/Packaging.cmake on Windows.
install(TARGETS ${tamselgp_programs} RUNTIME DESTINATION .)
if(COMMAND tamselgp_windows_runtime_install)
  tamselgp_windows_runtime_install(.)
endif()

set(tamselgp_packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/windows.md ${CMAKE_SOURCE_DIR}/docs/station.md
              ${CMAKE_SOURCE_DIR}/docs/cli-run.md ${CMAKE_SOURCE_DIR}/docs/simulator.md
        DESTINATION doc)
install(FILES ${tamselgp_packaging}/copyright DESTINATION . RENAME COPYRIGHT.txt)
if(COMMAND tamselgp_windows_runtime_install)
  install(FILES ${tamselgp_packaging}/windows-notices.txt DESTINATION . RENAME NOTICES.txt)
  # The licences NOTICES.txt names, in full, from the build machine's copy (Debian's common-licenses).
  foreach(licence LGPL-3 GPL-3)
    if(EXISTS /usr/share/common-licenses/${licence})
      install(FILES /usr/share/common-licenses/${licence} DESTINATION licences RENAME ${licence}.txt)
    else()
      message(STATUS "No /usr/share/common-licenses/${licence}: the zip goes without its text")
    endif()
  endforeach()
endif()

set(CPACK_PACKAGE_NAME tamselgp)
set(CPACK_PACKAGE_VENDOR "TamselGP")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Station for TamselGP gang programmers of Renesas RH850/RA flash chips")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME tamselgp-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
