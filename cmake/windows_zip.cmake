# The Windows download (target `zip`): build-windows/dvcfg-1.30-win64.zip
# with dvcfg.exe and dvcfg.txt, the manual page as plain text with CR LF
# line ends for Notepad.
find_program(DVCFG_ZIP zip)
find_program(DVCFG_GROFF groff)
if(DVCFG_ZIP AND DVCFG_GROFF)
  set(DVCFG_ZIP_ROOT ${CMAKE_BINARY_DIR}/zip)
  set(DVCFG_ZIP_DIR ${DVCFG_ZIP_ROOT}/dvcfg-${PROJECT_VERSION})
  set(DVCFG_ZIP_FILE ${CMAKE_BINARY_DIR}/dvcfg-${PROJECT_VERSION}-win64.zip)
  add_custom_command(
    OUTPUT ${DVCFG_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${DVCFG_ZIP_ROOT} ${DVCFG_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DVCFG_ZIP_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dvcfg> ${DVCFG_ZIP_DIR}/dvcfg.exe
    # ASCII without overstrikes, then CR LF.
    COMMAND sh -c "${DVCFG_GROFF} -man -Tascii -P-cbou '${PROJECT_SOURCE_DIR}/doc/dvcfg.1' | sed 's/$/\\r/' > '${DVCFG_ZIP_DIR}/dvcfg.txt'"
    # The same bytes from the same sources: fixed times, no extra fields.
    COMMAND touch -d 2026-01-01T00:00:00Z ${DVCFG_ZIP_DIR}/dvcfg.exe ${DVCFG_ZIP_DIR}/dvcfg.txt ${DVCFG_ZIP_DIR}
    COMMAND sh -c "cd '${DVCFG_ZIP_ROOT}' && '${DVCFG_ZIP}' -X -q -r '${DVCFG_ZIP_FILE}' dvcfg-${PROJECT_VERSION}"
    DEPENDS dvcfg ${PROJECT_SOURCE_DIR}/doc/dvcfg.1
    COMMENT "Packing ${DVCFG_ZIP_FILE}")
  add_custom_target(zip DEPENDS ${DVCFG_ZIP_FILE})
endif()
