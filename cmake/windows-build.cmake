# The Windows build's own settings, on mingw-w64: one statically linked
# program with no DLLs to ship beside it, GoogleTest built from its source
# for the tests, and the pictures and tunes drawn on the build machine.

add_link_options(-static -static-libgcc -static-libstdc++)
# Unicode throughout: the program talks to the system in wide characters.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

if(VEXLAR_TESTS)
  enable_testing()
  set(VEXLAR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its build names its targets GTest::gtest and GTest::gtest_main.
  add_subdirectory(${VEXLAR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The data folder: copied from a Linux build's (VEXLAR_HOST_DATA), else
# drawn by the art and tune tools built for this machine in a build of
# their own.
set(VEXLAR_HOST_DATA "" CACHE PATH "The data folder of a Linux build, to take the pictures and tunes from")
if(VEXLAR_HOST_DATA)
  add_custom_target(vexlar_data ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VEXLAR_HOST_DATA} ${VEXLAR_DATA_DIR}
    COMMENT "Taking the pictures and tunes from ${VEXLAR_HOST_DATA}")
else()
  include(ExternalProject)
  set(_vx_host_args -DVEXLAR_DATA_ONLY=ON -DVEXLAR_TESTS=OFF -DVEXLAR_BENCH=OFF
                    -DCMAKE_BUILD_TYPE=Release)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND _vx_host_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  ExternalProject_Add(vexlar_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
    CMAKE_ARGS ${_vx_host_args}
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_directory
                    ${CMAKE_BINARY_DIR}/host-tools/data ${VEXLAR_DATA_DIR}
    BUILD_ALWAYS OFF)
  add_custom_target(vexlar_data ALL DEPENDS vexlar_host_tools)
endif()
