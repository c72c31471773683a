# Cross build for 64-bit Windows with mingw-w64 (tools/windows): the console
# program dvcfg.exe, linked statically, and its tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX thread model, whose C++ library has std::mutex (GoogleTest needs
# it); the static link takes winpthread in, so that no DLL of it is needed.
find_program(DVCFG_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
find_program(DVCFG_MINGW_CC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${DVCFG_MINGW_CXX})
set(CMAKE_C_COMPILER ${DVCFG_MINGW_CC})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the Windows programs under wine.
find_program(DVCFG_WINE NAMES wine)
if(DVCFG_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DVCFG_WINE})
endif()

