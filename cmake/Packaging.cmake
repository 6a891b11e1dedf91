# Installing the manual pages and documents beside the programs. The Debian
# package is built from debian/ with debhelper (dpkg-buildpackage), which
# installs through these rules, compresses the manual pages and adds the
# changelog and the copyright file.
include(GNUInstallDirs)

install(FILES docs/chvoxcfg.1 docs/chvoxctl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# /usr/share/doc/chvoxcfg.
install(FILES README.md docs/settings-file.md docs/robustness.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
