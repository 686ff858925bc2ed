# Installation and the Debian package (docs/packaging.md). `cpack -G DEB` in the build folder makes
# tamselgp_<version>_amd64.deb: the three programs in /usr/bin, their manual pages, the desktop entry and
# the icon, the documentation and the copyright; dependencies from dpkg-shlibdeps, plus the Qt platform
# plugins the window loads at run time.
# On Windows, `cpack -G ZIP` makes tamselgp-<version>-windows-x86_64.zip instead (docs/windows.md).
include(GNUInstallDirs)
include(ManPages)

set(tamselgp_programs tamselgp-cli)
if(TARGET tamselgp)
  list(APPEND tamselgp_programs tamselgp)
endif()
if(TARGET tamselgp-sim)
  list(APPEND tamselgp_programs tamselgp-sim)
endif()

if(WIN32)
  include(WindowsPackage)
  return()
endif()

install(TARGETS ${tamselgp_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
tamselgp_man_pages(
  tamselgp "station for TamselGP gang programmers of Renesas RH850/RA flash chips"
  tamselgp-cli "the TamselGP station without a window, for a production line's scripts"
  tamselgp-sim "simulated TamselGP programmer units on pseudo-terminals")

set(tamselgp_packaging ${CMAKE_SOURCE_DIR}/packaging)
if(NOT WIN32)
  install(FILES ${tamselgp_packaging}/tamselgp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${tamselgp_packaging}/tamselgp.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${tamselgp_packaging}/tamselgp.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/station.md ${CMAKE_SOURCE_DIR}/docs/cli-run.md
                ${CMAKE_SOURCE_DIR}/docs/packaging.md ${CMAKE_SOURCE_DIR}/docs/simulator.md
                ${tamselgp_packaging}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tamselgp)
endif()

set(CPACK_PACKAGE_NAME tamselgp)
set(CPACK_PACKAGE_VENDOR "TamselGP")
set(CPACK_PACKAGE_CONTACT "TamselGP station developers <station@tamselgp.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Station for TamselGP gang programmers of Renesas RH850/RA flash chips")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tamselgp)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the libraries the programs link; the window also loads a platform plugin (xcb,
# wayland) that no program links, and the serial ports need the group "dialout".
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Station for TamselGP gang programmers of Renesas RH850/RA flash chips
 tamselgp is the window that drives up to ten programmer units over serial ports;
 tamselgp-cli runs the same station without a window for a line controller's
 scripts (chips, checksum, convert, project, run, record, firmware), and
 tamselgp-sim simulates units on pseudo-terminals.
 .
 The units' serial ports belong to the group dialout: add every operator to it
 (sudo adduser OPERATOR dialout) and log in again.
 .
 Settings and results stay beside the program when its folder is writable;
 for this installed copy they go to ~/.config/tamselgp and ~/.local/share/tamselgp.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tamselgp_packaging}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
