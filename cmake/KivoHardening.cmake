# Release builds are hardened as Debian hardens its packages: position-independent executables,
# fortified C library calls, stack protection, control-flow protection and read-only relocations
# bound at start-up. Flags that the compiler or the target lacks are left out.

if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Undefined first, for compilers that define it themselves.
add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "KIVO_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
        add_compile_options(${flag})
    endif()
endforeach()
add_link_options(LINKER:-z,relro,-z,now)
