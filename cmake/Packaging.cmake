# Installing the manual pages and documents beside the programs. The Debian
# package is built from debian/ with debhelper (dpkg-buildpackage), which
# installs through these rules, compresses the manual pages and adds the
# changelog and the copyright file.
include(GNUInstallDirs)

install(FILES docs/chvoxcfg.1 docs/chvoxctl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# /usr/share/doc/chvoxcfg: a README written for that directory (the one at the
# top of the tree is about the sources), and the documents it links to.
install(FILES docs/README.installed.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES docs/settings-file.md docs/robustness.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
