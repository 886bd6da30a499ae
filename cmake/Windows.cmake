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

# Highway's headers by path: the Linux package's CMake files describe its shared library, which
# the core never links and which does not exist for Windows. Only the hwy/ folder is put on the
# include path, so that no other Linux header can be picked up in place of MinGW's.
find_path(DRENVIK_HWY_INCLUDE_DIR hwy/highway.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(hwy_dir ${PROJECT_BINARY_DIR}/hwy-include)
file(MAKE_DIRECTORY ${hwy_dir})
file(CREATE_LINK ${DRENVIK_HWY_INCLUDE_DIR}/hwy ${hwy_dir}/hwy SYMBOLIC)
add_library(hwy::hwy INTERFACE IMPORTED)
set_target_properties(hwy::hwy PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${hwy_dir})

# One private Wine prefix per build tree, so a run never touches the user's ~/.wine and two
# build trees never share a Wine server. Mono and Gecko are not wanted: nothing here uses .NET
# or HTML, and setting them up would add a minute to the prefix's first start.
set(DRENVIK_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
set(DRENVIK_WINE_ENV WINEPREFIX=${DRENVIK_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
find_program(DRENVIK_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${DRENVIK_WINE_ENV} ${DRENVIK_WINE})

# Debian has no GoogleTest for MinGW; its sources (package googletest) are built into the tree.
# As a system folder, so that the warnings the project turns into errors stop at its headers.
function(drenvik_googletest)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endfunction()
