# Cross-builds for Windows with MinGW-w64 (cmake/toolchains/), tests run under Wine. Included by
# the top-level CMakeLists before any target exists, so what it sets reaches every target.

# Static, so that each exe imports Windows' own DLLs only and runs from wherever it is unpacked.
add_link_options(-static -static-libgcc -static-libstdc++)
# The Windows loader's hardening: a relocatable image, no execution of data pages, and on 64-bit a
# base anywhere in the address space. -z relro has no meaning for a PE image.
add_link_options(-Wl,--dynamicbase,--nxcompat)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  add_link_options(-Wl,--high-entropy-va)
endif()
# GCC keeps the stack aligned to 16 bytes only on Windows, yet may spill an AVX register with an
# aligned move that assumes 32 or 64, a crash on Windows alone. None does today; the assembler
# makes any such move an unaligned one, which costs nothing on a processor with AVX.
add_compile_options(-Wa,-muse-unaligned-vector-move)

include(cmake/Cross.cmake)
drenvik_hwy_headers()

# One private Wine prefix per build tree, so a run never touches the user's ~/.wine and two
# build trees never share a Wine server. Mono and Gecko are not wanted: nothing here uses .NET
# or HTML, and setting them up would add a minute to the prefix's first start.
set(DRENVIK_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
set(DRENVIK_WINE_ENV WINEPREFIX=${DRENVIK_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
find_program(DRENVIK_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${DRENVIK_WINE_ENV} ${DRENVIK_WINE})
