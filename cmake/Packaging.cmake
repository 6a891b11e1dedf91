# Installing the programs, their manual pages and documents, and packaging
# them as a Debian package with `cpack -G DEB`.
include(GNUInstallDirs)

# The package's maintainer, for its control file and changelog. A distributor
# sets their own; the default is a placeholder on a reserved domain.
set(CHVOX_MAINTAINER "chvoxcfg developers <chvoxcfg@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

# Debian ships manual pages and changelogs compressed with gzip -9; -n keeps
# the archive free of a name and time stamp, so two builds give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(chvox_gzip input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9n -c ${input} > ${output}
    DEPENDS ${input}
    VERBATIM)
  get_filename_component(name ${output} NAME)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# chvox_install_manual_page(docs/NAME.SECTION): compressed into manSECTION.
function(chvox_install_manual_page page)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section ${name})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  chvox_gzip(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
chvox_install_manual_page(docs/chvoxcfg.1)
chvox_install_manual_page(docs/chvoxctl.1)

# /usr/share/doc/chvoxcfg: the documents, the licence in Debian's
# machine-readable form, and the changelog.
install(FILES README.md docs/settings-file.md docs/robustness.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright file is made from LICENSE: its copyright line, and its
# permission text as an indented field (a blank line is written " .").
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${license}")
set(CHVOX_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright [^\n]+\n\n" "" license_text "${license}")
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
set(CHVOX_LICENSE_TEXT "${license_text}")
configure_file(cmake/deb/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file(cmake/deb/changelog.in changelog @ONLY)
chvox_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The release's date in the changelog, for packages built outside a git
# checkout (see cmake/deb/project_config.cmake.in).
file(STRINGS cmake/deb/changelog.in trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" release_date "${trailer}")
execute_process(
  COMMAND date -u -d "${release_date}" +%s
  OUTPUT_VARIABLE CHVOX_CHANGELOG_EPOCH
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(cmake/deb/project_config.cmake.in CPackProjectConfig.cmake @ONLY)
configure_file(cmake/deb/strip.cmake strip.cmake @ONLY)

set(CPACK_PACKAGE_NAME chvoxcfg)
set(CPACK_PACKAGE_VENDOR "The chvoxcfg developers")
set(CPACK_PACKAGE_CONTACT "${CHVOX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor for the Chronivox bulletin compiler")
# Lines of at most 80 columns, as the package tools show them.
set(CPACK_PACKAGE_DESCRIPTION [[
chvoxcfg edits CHVOX.CFG, the 343-byte settings file of the Chronivox 2.00
bulletin compiler, in an 80 x 25 colour text interface: a main menu, general
options, texts, text colours and background colours with a live preview of a
bulletin.

It runs in any terminal of at least 80 x 24 that can address its cursor (over
SSH, in tmux or screen, in the Linux console). A failed or interrupted save
leaves the previous settings as they were, and a save keeps the file's links,
owner, mode, ACLs and attributes.

chvoxctl gives the same settings to scripts: list, get, set, dump to and load
from TOML, check a file for damage, reset to either default set.]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/strip.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb/ar_modes.cmake)
# Directories 755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHVOX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the libraries the binary links against (libc6,
# libstdc++6, libtinfo6, ...) with their minimum versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
