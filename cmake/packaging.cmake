# What `cmake --install` and the Debian package (CPack, tools/package) put
# in place: the program and dvcfg-sample, their manual pages compressed in
# section 1, and under share/doc/dvcfg the copyright file, a short changelog
# and the sample designs in examples/.

find_program(GZIP_PROGRAM gzip REQUIRED)

# Compressed as Debian wants them: best compression, and no name or time
# stamp in the gzip header, so that the same sources give the same bytes.
function(dvcfg_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()

set(DVCFG_MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/dvcfg.1.gz ${CMAKE_CURRENT_BINARY_DIR}/dvcfg-sample.1.gz)
set(DVCFG_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(page dvcfg dvcfg-sample)
  dvcfg_gzip(${PROJECT_SOURCE_DIR}/doc/${page}.1 ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
endforeach()
dvcfg_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${DVCFG_CHANGELOG_GZ})
add_custom_target(dvcfg_docs ALL DEPENDS ${DVCFG_MAN_GZ} ${DVCFG_CHANGELOG_GZ})

include(GNUInstallDirs)
install(TARGETS dvcfg dvcfg-sample RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DVCFG_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES sample/bbs/AREA.CFG sample/bbs/STAT.CFG DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# A native package (its version has no Debian revision): the changelog is
# changelog.gz, not changelog.Debian.gz.
install(FILES packaging/copyright ${DVCFG_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dvcfg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The project's address is a placeholder until it has one of its own (the
# README says so); no Homepage field rather than an invented one.
set(CPACK_PACKAGE_CONTACT "dvcfg maintainers <maintainers@users.noreply.c-seed-f4cd5940.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration editor of the Dorvandine 1.30 file-list generator")
set(CPACK_PACKAGE_DESCRIPTION
    "Dorvandine 1.30 writes the downloadable file lists of a BBS that runs the
Remote-Access software. dvcfg edits what it reads, the binary file DV.CFG in
the BBS directory, through the 80x25 colour text-mode screens of the PC
program, in a terminal and with the keyboard alone.

dvcfg --print shows the configuration as plain text, for scripts, backups and
comparing two configurations. dvcfg-sample lays out a sample BBS to try the
editor on.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # dvcfg_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: computed by dpkg-shlibdeps (dpkg-dev) from the libraries the
# binary links; libstdc++ is linked in, so only the C library and ncursesw
# show up there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
