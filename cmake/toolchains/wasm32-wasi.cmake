# Cross-builds the core, the window library and the page's module for WebAssembly with Debian's
# clang 14, wasi-libc and libc++ for wasm32 (no emscripten). Tests run under Node's own WASI.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 knows no WASI platform; ours is in cmake/Platform.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(triple wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_SYSROOT /usr)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
# wasm-ld comes from lld-14, under a name clang does not look for.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=/usr/bin/wasm-ld-14")
# libc++ and libc++abi for wasm32 are built without exceptions: nothing could catch one.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(DRENVIK_NODE NAMES node nodejs REQUIRED)
# Node says WASI is experimental on every start; the tests' output needs no such line.
set(CMAKE_CROSSCOMPILING_EMULATOR ${DRENVIK_NODE} --no-warnings
    ${CMAKE_CURRENT_LIST_DIR}/../../web/wasi_run.mjs)
