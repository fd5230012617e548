# Hardening for everything the build compiles and links, the same set Debian
# builds its own packages with: fortified string and memory functions, stack
# protection, read-only relocations resolved at start, and a
# position-independent executable.

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

add_compile_options(-fstack-protector-strong)
# Fortification needs optimisation, and under the sanitizers it would route
# calls past their checks; a compiler that defines it already is overridden.
if(NOT VEXLAR_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
