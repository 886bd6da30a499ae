# Cross-builds for WebAssembly (cmake/toolchains/wasm32-wasi.cmake): the core, the window library,
# their unit tests run under Node's WASI, and the page's module (web/). Included by the top-level
# CMakeLists before any target exists, so what it sets reaches every target.
include(cmake/Cross.cmake)
drenvik_hwy_headers()

# WebAssembly's 128-bit vectors, which Highway's WASM target uses for the core's fast path.
add_compile_options(-msimd128)
# The module is carried inside the page, so it is made small; the passes over a whole text are
# made fast again in web/CMakeLists.txt.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
# Highway's passes push the vector target on regions where a pass of the WASM target has only
# data, which clang reports for this target alone.
add_compile_options(-Wno-pragma-clang-attribute)
# wasi-libc has no threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
