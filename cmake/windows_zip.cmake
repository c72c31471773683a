# The Windows download (target `zip`): build-windows/dvcfg-1.30-win64.zip
# with dvcfg.exe and dvcfg.txt, the manual page as plain text
# (cmake/pack-windows-zip).
find_program(DVCFG_ZIP zip)
find_program(DVCFG_GROFF groff)
if(DVCFG_ZIP AND DVCFG_GROFF)
  set(DVCFG_ZIP_FILE ${CMAKE_BINARY_DIR}/dvcfg-${PROJECT_VERSION}-win64.zip)
  add_custom_command(
    OUTPUT ${DVCFG_ZIP_FILE}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/pack-windows-zip $<TARGET_FILE:dvcfg> ${PROJECT_SOURCE_DIR}/doc/dvcfg.1
            ${CMAKE_BINARY_DIR}/zip dvcfg-${PROJECT_VERSION} ${DVCFG_ZIP_FILE}
    DEPENDS dvcfg ${PROJECT_SOURCE_DIR}/doc/dvcfg.1 ${PROJECT_SOURCE_DIR}/cmake/pack-windows-zip
    COMMENT "Packing ${DVCFG_ZIP_FILE}"
    VERBATIM)
  add_custom_target(zip DEPENDS ${DVCFG_ZIP_FILE})
endif()
