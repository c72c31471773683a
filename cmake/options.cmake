# Every build option of the project, and the compile and link flags they
# give, in one place. tools/setup, tools/test, tools/fuzz and tools/package
# choose among them on the command line (-DDVCFG_...=ON).

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(DVCFG_WERROR "Treat warnings as errors" OFF)
option(DVCFG_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(DVCFG_FUZZ "Build the libFuzzer targets in fuzz/ (needs -DCMAKE_CXX_COMPILER=clang++)" OFF)
option(DVCFG_TESTS "Build the tests" ON)
option(DVCFG_E2E "Build the end-to-end tests (libvterm; with DVCFG_TESTS)" ON)
option(DVCFG_BENCH "Build the benchmark (libvterm)" ON)

add_compile_options(-Wall -Wextra)
if(DVCFG_WERROR)
  add_compile_options(-Werror)
endif()
if(DVCFG_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DVCFG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DVCFG_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Everything is instrumented for coverage and checked by the sanitizers;
  # only the fuzz targets link libFuzzer's main().
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
