# Installing chvoxcfg and its manual page, and packaging both as a Debian
# package with `cpack -G DEB`.
include(GNUInstallDirs)

# Debian ships manual pages compressed; -n keeps the archive free of a time
# stamp, so two builds give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(CHVOX_MANUAL_PAGE ${CMAKE_CURRENT_BINARY_DIR}/chvoxcfg.1.gz)
add_custom_command(
  OUTPUT ${CHVOX_MANUAL_PAGE}
  COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/docs/chvoxcfg.1 > ${CHVOX_MANUAL_PAGE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/chvoxcfg.1
  VERBATIM)
add_custom_target(manual_page ALL DEPENDS ${CHVOX_MANUAL_PAGE})
install(FILES ${CHVOX_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME chvoxcfg)
set(CPACK_PACKAGE_VENDOR "chvoxcfg developers")
set(CPACK_PACKAGE_CONTACT "chvoxcfg developers <chvoxcfg@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor for the Chronivox bulletin compiler")
set(CPACK_PACKAGE_DESCRIPTION
    "chvoxcfg edits CHVOX.CFG, the 343-byte settings file of the Chronivox 2.00 bulletin compiler, in an 80 x 25 colour text interface: general options, texts, text colours and background colours with a live preview.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the libraries the binary links against (libc6,
# libstdc++6, libtinfo6, ...) with their minimum versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
