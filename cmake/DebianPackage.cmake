# The documentation every install carries, and the Debian package (CPack).
#
# share/doc/tavro/ gets the README, the licence as Debian's machine-readable
# copyright file, and the changelog compressed as Debian wants it
# (changelog.gz of a native package, gzip -n: no name or time inside).
# The package's dependencies are computed from the binary by dpkg-shlibdeps;
# its Maintainer is the TAVRO_MAINTAINER cache variable, which packagers set.
#
# Reproducible: every time stamp in the package is SOURCE_DATE_EPOCH, taken
# from the environment when set and otherwise from the date of the latest
# changelog entry, when cpack runs; the binary is built with the source and
# build directories mapped away and is stripped; `make deb` runs cpack under
# umask 022 (the archive's members are written with the umask's modes).

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(GZIP gzip REQUIRED)
set(TAVRO_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(
  OUTPUT ${TAVRO_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${TAVRO_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(tavro_changelog ALL DEPENDS ${TAVRO_CHANGELOG_GZ})

install(FILES README.md ${PROJECT_SOURCE_DIR}/debian/copyright ${TAVRO_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${TAVRO_VERSION})
set(CPACK_PACKAGE_CONTACT "${TAVRO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose FILE_ID.DIZ / DESC.SDI descriptions and add them to ZIP archives")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TAVRO is a full-screen terminal utility for people who upload archives to
bulletin-board systems: it composes the ten-line, 45-column description of
an archive, saves it as FILE_ID.DIZ and/or DESC.SDI, adds it to the ZIP
archive safely (the new archive replaces the old one only when complete
and checked) and sets the archive's comment. The batch mode, tavro add,
does the same from scripts for any number of archives.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# terminfo entries of PuTTY, kitty, Alacritty, foot and st
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ncurses-term)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in
               ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
