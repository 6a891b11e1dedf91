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

# debhelper configures every CMake project with the same switches, three of
# them for what this project has none of: the package registry of
# export(PACKAGE) (CMAKE_EXPORT_NO_PACKAGE_REGISTRY), FetchContent's downloads
# (FETCHCONTENT_FULLY_DISCONNECTED), and the registry switch's old spelling,
# which find_package ignores beside the new one that debhelper also passes
# (CMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY). Reading them marks them seen, so
# CMake's warning about manually-specified variables the project did not use
# names only real mistakes, such as a misspelt -DCHVOX_TESTS=OFF.
foreach(variable CMAKE_EXPORT_NO_PACKAGE_REGISTRY FETCHCONTENT_FULLY_DISCONNECTED
                 CMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY)
  set(seen "${${variable}}")
endforeach()
unset(seen)
