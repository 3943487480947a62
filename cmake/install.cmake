# Install rules and the Debian package. The programs go to bin/, the shipped
# data to share/vantel (found from the programs by their own location), and
# the manual pages to the games section. The window program adds its
# desktop entry, metainfo and icons in apps/vantel.

install(TARGETS vantel-cli vantel-pwa RUNTIME DESTINATION ${VANTEL_INSTALL_BIN_DIR})
install(FILES
        ${CMAKE_SOURCE_DIR}/data/Pattern.pwa
        ${CMAKE_SOURCE_DIR}/data/phased.vpe
        ${CMAKE_SOURCE_DIR}/data/phased.mpc
        ${CMAKE_SOURCE_DIR}/data/bookn3.vtl
        ${CMAKE_SOURCE_DIR}/data/openings.txt
        ${CMAKE_SOURCE_DIR}/data/outBoards.txt
        DESTINATION ${VANTEL_INSTALL_DATA_DIR})

if(WIN32)
  # The Windows package: one folder with the programs, data\ beside them and
  # a README in Windows text. `cpack -G ZIP` in the build folder makes
  # vantel-<version>-win64.zip.
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME "vantel")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_FILE_NAME "vantel-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

foreach(_page vantel vantel-cli)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${_page}.6.in ${CMAKE_BINARY_DIR}/man/${_page}.6 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${_page}.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

# cpack -G DEB in the build folder makes vantel_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME "vantel")
set(CPACK_PACKAGE_VENDOR "The Vantel developers")
set(CPACK_PACKAGE_CONTACT "The Vantel developers <vantel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Othello game with a strong engine, analysis and game records")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantel plays Othello (Reversi) against you or itself, analyses positions\n\
and games, solves endgames exactly and keeps game records. It comes with a\n\
window program, a command-line program with the GTP engine protocol, and\n\
evaluation weights and an opening book of its own.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "vantel")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTEL_HOMEPAGE}")
include(CPack)
