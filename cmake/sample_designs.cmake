# The sample designs (sample/bbs/*.CFG) built into make-sample-bbs as bytes,
# so that the installed dvcfg-sample needs no file beside it. Written when
# CMake configures; a change to a design configures again.
set(DVCFG_SAMPLE_DESIGNS_CPP ${CMAKE_CURRENT_BINARY_DIR}/sample_designs.cpp)
set(entries "")
foreach(name AREA.CFG STAT.CFG)
  set(design ${PROJECT_SOURCE_DIR}/sample/bbs/${name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${design})
  file(READ ${design} hex HEX)
  file(SIZE ${design} size)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND entries "    {\"${name}\", std::string_view(\"${escaped}\", ${size})},\n")
endforeach()
file(CONFIGURE OUTPUT ${DVCFG_SAMPLE_DESIGNS_CPP} CONTENT "// Made by cmake/sample_designs.cmake from sample/bbs.
#include \"sample/sample_designs.h\"

const SampleDesign kSampleDesigns[kSampleDesignCount] = {
${entries}};
" @ONLY)
