# What every cross build (Windows, WebAssembly) needs that the Linux packages cannot give it.

# Highway's headers by path: the Linux package's CMake files describe its shared library, which
# the core never links and which does not exist for the target. Only the hwy/ folder is put on
# the include path, so that no other Linux header can be picked up in place of the target's.
function(drenvik_hwy_headers)
  find_path(DRENVIK_HWY_INCLUDE_DIR hwy/highway.h PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(hwy_dir ${PROJECT_BINARY_DIR}/hwy-include)
  file(MAKE_DIRECTORY ${hwy_dir})
  file(CREATE_LINK ${DRENVIK_HWY_INCLUDE_DIR}/hwy ${hwy_dir}/hwy SYMBOLIC)
  add_library(hwy::hwy INTERFACE IMPORTED GLOBAL)
  set_target_properties(hwy::hwy PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${hwy_dir})
endfunction()

# Debian has GoogleTest for Linux only; its sources (package googletest) are built into the tree.
# As a system folder, so that the warnings the project turns into errors stop at its headers.
function(drenvik_googletest)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    # libc++ for wasm32 has no exceptions to catch, and wasi-libc no dup() to capture a stream.
    target_compile_definitions(gtest PUBLIC GTEST_HAS_EXCEPTIONS=0 GTEST_HAS_STREAM_REDIRECTION=0)
    target_compile_options(gtest PRIVATE -fno-exceptions)
    target_compile_options(gtest_main PRIVATE -fno-exceptions)
  endif()
endfunction()
