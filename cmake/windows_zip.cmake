# The Windows download: dvcfg.exe with its manual as plain text (dvcfg.txt,
# CRLF lines) in build-windows/dvcfg-1.30-win64.zip (target `zip`).
find_program(DVCFG_ZIP zip)
if(DVCFG_ZIP)
  set(DVCFG_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/dvcfg-${PROJECT_VERSION})
  set(DVCFG_ZIP_FILE ${CMAKE_BINARY_DIR}/dvcfg-${PROJECT_VERSION}-win64.zip)
  add_custom_command(
    OUTPUT ${DVCFG_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${DVCFG_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DVCFG_ZIP_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dvcfg> ${DVCFG_ZIP_DIR}/dvcfg.exe
    COMMAND sed -e "s/$/\\r/" ${PROJECT_SOURCE_DIR}/doc/dvcfg.txt > ${DVCFG_ZIP_DIR}/dvcfg.txt
    # The same bytes from the same sources: no times, no extra fields.
    COMMAND touch -d 2026-01-01T00:00:00Z ${DVCFG_ZIP_DIR}/dvcfg.exe ${DVCFG_ZIP_DIR}/dvcfg.txt ${DVCFG_ZIP_DIR}
    COMMAND cd ${CMAKE_BINARY_DIR}/zip && ${DVCFG_ZIP} -X -q -r ${DVCFG_ZIP_FILE} dvcfg-${PROJECT_VERSION}
    DEPENDS dvcfg ${PROJECT_SOURCE_DIR}/doc/dvcfg.txt
    COMMENT "Packing ${DVCFG_ZIP_FILE}")
  add_custom_target(zip DEPENDS ${DVCFG_ZIP_FILE})
endif()
