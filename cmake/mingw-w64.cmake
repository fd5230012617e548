# Cross-building the Windows program on Linux with mingw-w64 (64-bit, POSIX
# threads):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs built for Windows run here under Wine: tests and the build's own
# checks use it as their emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vx_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vx_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vx_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_vx_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_vx_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VEXLAR_WINE NAMES wine wine64)
if(VEXLAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXLAR_WINE})
endif()
